#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dialog_language.h"
#include "platform/dialogs/dialog_log.h"
#include "platform/dialogs/file_picker.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/dialogs/tests/screen/backup_request.h"
#include "platform/dialogs/wait_cursor.h"
#include "platform/process/process.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"
#include "testsupport/scoped_env.h"
#include "testsupport/screen_picture.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {
namespace {

bool HasDisplay() {
  // The file chooser keeps its settings; a test's must not reach the user's.
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0' && gtk_init_check(nullptr, nullptr);
}

// Plays a person at the screen: every 100 ms it takes the dialog in front (the one that no other
// shown dialog is over) and, once that dialog is the one the next step is for and is ready for
// it, does the step; a second after the last step it closes whatever is still open. It stops
// after 10 s.
struct HandStep {
  HandStep(std::function<void(GtkDialog*)> act) : action(std::move(act)) {}  // NOLINT: any dialog
  HandStep(bool chooser, std::function<bool(GtkDialog*)> isReady,
           std::function<void(GtkDialog*)> act)
      : forChooser(chooser), ready(std::move(isReady)), action(std::move(act)) {}
  std::optional<bool> forChooser;  // a file chooser, or a message dialog; none: any dialog
  std::function<bool(GtkDialog*)> ready;
  std::function<void(GtkDialog*)> action;
};

class ScreenHand {
 public:
  using Step = HandStep;
  explicit ScreenHand(std::vector<Step> steps) : m_steps(std::move(steps)) {
    m_source = g_timeout_add(100, &ScreenHand::Tick, this);
  }
  ~ScreenHand() {
    if (m_source != 0)
      g_source_remove(m_source);
  }
  size_t StepsDone() const { return m_next; }
  std::vector<std::string> ButtonLabels() const { return m_labels; }

 private:
  static GtkDialog* FrontDialog() {
    std::vector<GtkWindow*> shown;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      if (GTK_IS_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
        shown.push_back(GTK_WINDOW(item->data));
    }
    g_list_free(windows);
    for (GtkWindow* candidate : shown) {
      const bool covered = std::any_of(shown.begin(), shown.end(), [&](GtkWindow* other) {
        return gtk_window_get_transient_for(other) == candidate;
      });
      if (!covered)
        return GTK_DIALOG(candidate);
    }
    return nullptr;
  }

  static gboolean Tick(gpointer data) {
    auto* self = static_cast<ScreenHand*>(data);
    if (++self->m_ticks > 100) {
      self->m_source = 0;
      return G_SOURCE_REMOVE;
    }
    GtkDialog* dialog = FrontDialog();
    if (dialog == nullptr)
      return G_SOURCE_CONTINUE;
    if (GTK_IS_MESSAGE_DIALOG(dialog))
      self->ReadLabels(dialog);
    if (self->m_next < self->m_steps.size()) {
      const HandStep& step = self->m_steps[self->m_next];
      const bool isChooser = GTK_IS_FILE_CHOOSER(dialog);
      if ((step.forChooser && *step.forChooser != isChooser) || (step.ready && !step.ready(dialog)))
        return G_SOURCE_CONTINUE;
      ++self->m_next;
      step.action(dialog);
      self->m_idle = 0;
    } else if (++self->m_idle > 10) {
      // The steps are done; whatever is still open a second later is closed.
      gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
    }
    return G_SOURCE_CONTINUE;
  }

  // The label of the button of each answer 1-7 that the dialog has.
  void ReadLabels(GtkDialog* dialog) {
    m_labels.clear();
    for (int answer = IDOK; answer <= IDNO; ++answer) {
      if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, answer))
        m_labels.emplace_back(gtk_button_get_label(GTK_BUTTON(button)));
    }
  }

  std::vector<Step> m_steps;
  size_t m_next = 0;
  int m_ticks = 0;
  int m_idle = 0;
  guint m_source = 0;
  std::vector<std::string> m_labels;
};

ScreenHand::Step Respond(int response) {
  return HandStep([response](GtkDialog* dialog) { gtk_dialog_response(dialog, response); });
}

// An answer to the question a picker asks over itself.
ScreenHand::Step Answer(int response) {
  return HandStep(false, nullptr,
                  [response](GtkDialog* dialog) { gtk_dialog_response(dialog, response); });
}

class ScreenDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay())
      GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
};

TEST_F(ScreenDialogsTest, ABoxShowsTheStylesButtonsAndAnswersWithTheOnePressed) {
  ScreenHand hand({Respond(IDNO)});
  EXPECT_EQ(MessageBox(0, std::string_view("Exit HALCYON?"), std::string_view("ORVYN Launcher"),
                       MB_YESNO | MB_ICONQUESTION),
            IDNO);
  EXPECT_EQ(hand.StepsDone(), 1u);
  ASSERT_EQ(hand.ButtonLabels().size(), 2u);
  EXPECT_EQ(hand.ButtonLabels()[0], g_dgettext("gtk30", "_Yes"));
  EXPECT_EQ(hand.ButtonLabels()[1], g_dgettext("gtk30", "_No"));
}

// The suite's language for the boxes and pickers shown in the scope; the system's words after.
class ScopedDialogLanguage {
 public:
  explicit ScopedDialogLanguage(DialogLanguage language) { SetDialogLanguage(language); }
  ~ScopedDialogLanguage() { SetDialogLanguage(DialogLanguage::System); }
  ScopedDialogLanguage(const ScopedDialogLanguage&) = delete;
  ScopedDialogLanguage& operator=(const ScopedDialogLanguage&) = delete;
};

std::string ButtonLabel(GtkDialog* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
  const char* label = button != nullptr ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
  return label != nullptr ? label : "";
}

// A step for a message dialog that waits three ticks of the hand, so that the dialog is drawn,
// and keeps a picture of the screen under the name (when the run asks for pictures) before the
// action; without a name it acts at once.
ScreenHand::Step Pictured(const std::string& shot, std::function<void(GtkDialog*)> action) {
  auto seen = std::make_shared<int>(0);
  const int wait = shot.empty() ? 0 : 3;
  return HandStep(
      false, [seen, wait](GtkDialog*) { return ++*seen > wait; },
      [shot, action](GtkDialog* dialog) {
        if (!shot.empty())
          testsupport::SaveScreen(shot);
        action(dialog);
      });
}

// The process's locale gives GTK's words in another language (English here): the buttons follow
// the suite's language instead, as the boxes' texts do.
TEST_F(ScreenDialogsTest, ABoxsButtonsSpeakTheSuitesLanguage) {
  struct Case {
    DialogLanguage language;
    const char* text;
    uint32_t style;
    std::vector<std::string> labels;  // in the order of the answers' numbers
    const char* shot;
  } cases[] = {
      {DialogLanguage::German,
       "Aktualisierung von HALCYON abbrechen?",
       MB_YESNO | MB_ICONQUESTION,
       {"_Ja", "_Nein"},
       "box-de.png"},
      {DialogLanguage::French,
       "Annuler la mise à jour de HALCYON ?",
       MB_YESNO | MB_ICONQUESTION,
       {"_Oui", "_Non"},
       "box-fr.png"},
      {DialogLanguage::German, "Einstellungen sichern?", MB_OKCANCEL, {"_OK", "_Abbrechen"}, ""},
      {DialogLanguage::French,
       "Sauvegarder les paramètres ?",
       MB_OKCANCEL,
       {"_OK", "_Annuler"},
       ""},
      {DialogLanguage::German,
       "t",
       MB_ABORTRETRYIGNORE,
       {"_Abbrechen", "_Wiederholen", "_Ignorieren"},
       ""},
      {DialogLanguage::French, "t", MB_YESNOCANCEL, {"_Annuler", "_Oui", "_Non"}, ""},
      {DialogLanguage::Japanese, "t", MB_YESNO, {"はい(_Y)", "いいえ(_N)"}, ""},
      {DialogLanguage::English, "t", MB_RETRYCANCEL, {"_Cancel", "_Retry"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedDialogLanguage language(c.language);
    std::vector<std::string> labels;
    const int pressed = BoxButtons(c.style).back();
    ScreenHand hand({Pictured(c.shot, [&](GtkDialog* dialog) {
      for (int answer = IDOK; answer <= IDNO; ++answer) {
        if (!ButtonLabel(dialog, answer).empty())
          labels.push_back(ButtonLabel(dialog, answer));
      }
      gtk_dialog_response(dialog, pressed);
    })});
    EXPECT_EQ(MessageBox(0, std::string_view(c.text), std::string_view("ORVYN Launcher"), c.style),
              pressed);
    EXPECT_EQ(labels, c.labels);
  }
}

// The window manager draws a box's title in its frame, beside its buttons, and cuts what does not
// fit ("ORV…her"): a short question under a long caption must still get a box wide enough.
TEST_F(ScreenDialogsTest, ABoxIsWideEnoughForItsWholeTitle) {
  const struct {
    const char* text;
    const char* caption;
  } cases[] = {{"Exit HALCYON?", "ORVYN Launcher"},
               {"HALCYON beenden?", "ORVYN Launcher - Fehler"},
               {"HALCYONを終了しますか？", "ORVYN Launcher エラー"}};
  for (const auto& c : cases) {
    int width = 0;
    int titleWidth = 0;
    ScreenHand hand({HandStep([&](GtkDialog* dialog) {
      width = gtk_widget_get_allocated_width(GTK_WIDGET(dialog));
      PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(dialog), c.caption);
      PangoFontDescription* bold = pango_font_description_copy(
          pango_context_get_font_description(gtk_widget_get_pango_context(GTK_WIDGET(dialog))));
      pango_font_description_set_weight(bold, PANGO_WEIGHT_BOLD);
      pango_layout_set_font_description(layout, bold);
      pango_font_description_free(bold);
      pango_layout_get_pixel_size(layout, &titleWidth, nullptr);
      g_object_unref(layout);
      gtk_dialog_response(dialog, IDYES);
    })});
    EXPECT_EQ(MessageBox(0, std::string_view(c.text), std::string_view(c.caption), MB_YESNO),
              IDYES);
    // Room for the title in bold and for a close, a maximise and a minimise button.
    EXPECT_GE(width, titleWidth + 96) << c.caption;
  }
}

TEST_F(ScreenDialogsTest, ClosingABoxAnswersCancelOrOkAndAYesNoBoxMustBeAnswered) {
  struct Case {
    uint32_t style;
    int expected;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}};
  for (const Case& c : cases) {
    ScreenHand hand({Respond(GTK_RESPONSE_DELETE_EVENT)});
    EXPECT_EQ(MessageBox(0, std::string_view("t"), std::string_view("c"), c.style), c.expected);
  }
  // The close is ignored; the box stays until a button is pressed.
  ScreenHand hand({Respond(GTK_RESPONSE_DELETE_EVENT), Respond(IDYES)});
  EXPECT_EQ(MessageBox(0, std::string_view("t"), std::string_view("c"), MB_YESNO), IDYES);
  EXPECT_EQ(hand.StepsDone(), 2u);
}

TEST_F(ScreenDialogsTest, ABoxAskedForFromAnotherThreadIsShownOnTheUiThread) {
  ScreenHand hand({Respond(IDRETRY)});
  int answer = 0;
  bool done = false;
  std::thread worker([&] {
    answer = MessageBox(0, std::string_view("t"), std::string_view("c"), MB_RETRYCANCEL);
    done = true;
  });
  for (int i = 0; i < 1000 && !__atomic_load_n(&done, __ATOMIC_ACQUIRE); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10'000);
  }
  worker.join();
  EXPECT_EQ(answer, IDRETRY);
}

// An on-screen top-level window of the window layer, destroyed at the end.
class OwnerWindow {
 public:
  OwnerWindow() {
    static const bool registered =
        RegisterWindowClass({"DialogTestOwner", [](WindowHandle window, uint32_t message,
                                                   WParam wParam, LParam lParam) {
                               return DefWindowProc(window, message, wParam, lParam);
                             }});
    EXPECT_TRUE(registered);
    WindowCreation creation;
    creation.className = "DialogTestOwner";
    creation.title = "Owner";
    creation.style = WS_CAPTION | WS_SYSMENU;
    creation.width = 400;
    creation.height = 300;
    m_handle = CreateWindow(creation);
    ShowWindow(m_handle, SW_SHOW);
  }
  ~OwnerWindow() { DestroyWindow(m_handle); }
  WindowHandle Handle() const { return m_handle; }

 private:
  WindowHandle m_handle = NULL_WINDOW;
};

TEST_F(ScreenDialogsTest, ABoxIsModalForItsOwnerWindow) {
  OwnerWindow owner;
  ASSERT_NE(GetGtkWindow(owner.Handle()), nullptr);
  GtkWindow* parent = nullptr;
  bool modal = false;
  ScreenHand hand({HandStep([&](GtkDialog* dialog) {
    parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    modal = gtk_window_get_modal(GTK_WINDOW(dialog));
    gtk_dialog_response(dialog, IDOK);
  })});
  EXPECT_EQ(MessageBox(owner.Handle(), std::string_view("Unable to update patch files."),
                       std::string_view("ORVYN Updater"), MB_OK | MB_ICONERROR),
            IDOK);
  EXPECT_EQ(parent, GetGtkWindow(owner.Handle()));
  EXPECT_TRUE(modal);
}

TEST_F(ScreenDialogsTest, TheWaitCursorShowsWhileTheWorkRunsAndTheOldOneComesBack) {
  OwnerWindow owner;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(GetGtkWindow(owner.Handle())));
  ASSERT_NE(window, nullptr);
  GdkCursor* before = gdk_window_get_cursor(window);
  {
    ScopedWaitCursor wait(owner.Handle());
    GdkCursor* during = gdk_window_get_cursor(window);
    ASSERT_NE(during, nullptr);
    EXPECT_NE(during, before);
  }
  EXPECT_EQ(gdk_window_get_cursor(window), before);
  ScopedWaitCursor nothing(NULL_WINDOW);  // no window: nothing to change
}

class ScreenPickerTest : public ScreenDialogsTest {
 protected:
  FilePickerRequest SaveRequest() const { return BackupSaveRequest(m_folder); }

  testsupport::TempFolder m_temp{"picker-test"};
  std::string m_folder = m_temp.Root();
};

// Types the name and presses Save, once the chooser has shown for half a second: a chooser that
// is still reading its folder lets a press go by.
ScreenHand::Step ChooseName(const std::string& name) {
  auto seen = std::make_shared<int>(0);
  return HandStep(
      true, [seen](GtkDialog*) { return ++*seen > 5; },
      [name](GtkDialog* dialog) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), name.c_str());
        gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
      });
}

TEST_F(ScreenPickerTest, ASaveTakesThePresetNameAndAddsTheDefaultExtension) {
  std::string preset;
  ScreenHand hand(
      {HandStep(true, nullptr,
                [&](GtkDialog* dialog) {
                  gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
                  preset = name != nullptr ? name : "";
                  g_free(name);
                  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
                  EXPECT_STREQ(gtk_file_filter_get_name(filter), "ORVYN config backup file(*.fea)");
                }),
       ChooseName("mine")});
  EXPECT_EQ(ShowFilePicker(SaveRequest()), m_folder + "/mine.fea");
  EXPECT_EQ(preset, "ORVYNconf.fea");
}

TEST_F(ScreenPickerTest, ReplacingAnExistingFileIsAskedFirst) {
  m_temp.Write("old.fea", "x");
  // "old" becomes old.fea, which exists: the answer No goes back to the picker, Yes takes it.
  {
    ScreenHand hand(
        {ChooseName("old"), Answer(GTK_RESPONSE_NO), ChooseName("old"), Answer(GTK_RESPONSE_YES)});
    EXPECT_EQ(ShowFilePicker(SaveRequest()), m_folder + "/old.fea");
    EXPECT_EQ(hand.StepsDone(), 4u);
  }
  ScreenHand cancel({Respond(GTK_RESPONSE_CANCEL)});
  EXPECT_FALSE(ShowFilePicker(SaveRequest()));
}

// The pickers' buttons, and the question a save picker asks before a file is replaced, follow the
// suite's language too.
TEST_F(ScreenPickerTest, APickersButtonsAndQuestionSpeakTheSuitesLanguage) {
  m_temp.Write("old.fea", "x");
  struct Case {
    DialogLanguage language;
    const char* cancel;
    const char* save;
    const char* open;
    const char* yes;
    const char* no;
    const char* question;
    const char* shot;
  } cases[] = {
      {DialogLanguage::German, "_Abbrechen", "_Speichern", "_Öffnen", "_Ja", "_Nein",
       "Eine Datei namens „old.fea“ existiert bereits.\nMöchtest du sie ersetzen?", "de"},
      {DialogLanguage::French, "_Annuler", "_Enregistrer", "_Ouvrir", "_Oui", "_Non",
       "Un fichier nommé « old.fea » existe déjà.\nVoulez-vous le remplacer ?", "fr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save);
    ScopedDialogLanguage language(c.language);
    std::string cancel, save, yes, no, question;
    auto seen = std::make_shared<int>(0);
    ScreenHand saving(
        {HandStep(
             true, [seen](GtkDialog*) { return ++*seen > 5; },
             [&](GtkDialog* dialog) {
               testsupport::SaveScreen(std::string("picker-save-") + c.shot + ".png");
               cancel = ButtonLabel(dialog, GTK_RESPONSE_CANCEL);
               save = ButtonLabel(dialog, GTK_RESPONSE_ACCEPT);
               gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "old");
               gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
             }),
         Pictured(std::string("picker-replace-") + c.shot + ".png", [&](GtkDialog* dialog) {
           yes = ButtonLabel(dialog, GTK_RESPONSE_YES);
           no = ButtonLabel(dialog, GTK_RESPONSE_NO);
           gchar* text = nullptr;
           g_object_get(dialog, "text", &text, nullptr);
           question = text != nullptr ? text : "";
           g_free(text);
           gtk_dialog_response(dialog, GTK_RESPONSE_YES);
         })});
    EXPECT_EQ(ShowFilePicker(SaveRequest()), m_folder + "/old.fea");
    EXPECT_EQ(saving.StepsDone(), 2u);
    EXPECT_EQ(cancel, c.cancel);
    EXPECT_EQ(save, c.save);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
    EXPECT_EQ(question, c.question);

    std::string open;
    ScreenHand opening({HandStep(true, nullptr, [&](GtkDialog* dialog) {
      open = ButtonLabel(dialog, GTK_RESPONSE_ACCEPT);
      gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    })});
    EXPECT_FALSE(ShowFilePicker(BackupOpenRequest(m_folder)));
    EXPECT_EQ(open, c.open);
  }
}

TEST_F(ScreenPickerTest, AnOpenPickerTakesOnlyAnExistingFile) {
  m_temp.Write("ORVYNconf.fea", "x");
  const FilePickerRequest request = BackupOpenRequest(m_folder);
  std::string preselected;
  auto selected = [](GtkDialog* dialog) {
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    std::string path = name != nullptr ? name : "";
    g_free(name);
    return path;
  };
  ScreenHand hand({HandStep(
      true, [&](GtkDialog* dialog) { return !selected(dialog).empty(); },
      [&](GtkDialog* dialog) {
        preselected = selected(dialog);
        gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
      })});
  EXPECT_EQ(ShowFilePicker(request), m_folder + "/ORVYNconf.fea");
  EXPECT_EQ(preselected, m_folder + "/ORVYNconf.fea");
}

// A program with nobody to answer its box.
TEST(DialogsInAProgram, WithoutADisplayTheBoxAnswersNothing) {
  ProcessStart unanswered = [] {
    testsupport::ScopedEnv noDisplay("DISPLAY", nullptr);
    return StartProcess({DIALOG_TEST_PROGRAM});
  }();
  ASSERT_TRUE(unanswered.Started());
  EXPECT_EQ(unanswered.process.Wait(10'000), 0);
}

}  // namespace
}  // namespace orvyn::platform
