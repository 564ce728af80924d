/*
 * Plays key presses, clicks and a close request against modal GTK message boxes and checks the
 * answer: the chosen button's place counted from 1, or 0 when the box is closed. The modal call
 * returns only once the box has ended, so a BoxScript is set up first and its timers play the
 * steps from the box's own loop. Tests on the fixture are skipped without a display; the label
 * conversion test needs none.
 */
#include "installsupport/boxwindow/my_message_box.h"

#include <gtest/gtest.h>

#include "installsupport/boxwindow/box_display.h"
#include "installsupport/boxwindow/component_error.h"
#include "installsupport/boxwindow/message_box_run.h"
#include "installsupport/boxwindow/tests/box_script.h"

namespace orvyn::installsupport::WinComponent {
namespace {

using Step = BoxScript::Step;

class MyMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OpenBoxDisplay())
      GTEST_SKIP() << "no display";
  }

  // Shows a box with the texts, plays the steps against it and answers its result.
  int Run(GtkWindow* owner, int count, int defaultIndex, std::vector<Step> steps,
          int iconKind = ICON_INFORMATION) {
    // The script finds its box by title, so this text must match the one passed to RunMessageBox.
    BoxScript script("Installer question", std::move(steps));
    int result = RunMessageBox(owner, u"Installer question", u"Remove the old version first?",
                               {u"Yes(&Y)", u"No(&N)", u"Cancel"}, count, defaultIndex, iconKind);
    // Fails when the box ended, by an early answer or by the watchdog, before every step was
    // played.
    EXPECT_TRUE(script.Finished());
    return result;
  }

  // The key and state are captured by value because the step runs long after this call has
  // returned.
  static Step Key(guint keyval, guint state = 0) {
    return [=](GtkWindow* box) { BoxScript::SendKey(box, keyval, state); };
  }
};

TEST_F(MyMessageBoxTest, KeysAnswerTheButtonTheyReach) {
  struct Case {
    const char* what;
    int count;
    int defaultIndex;
    std::vector<guint> keys;
    int result;
  };
  // For the arrows case the focus starts at index 0, goes to 1, 2 and back to 1, and Enter answers
  // 1 + 1 = 2. With two buttons a default of 9 falls back to index 1, which also answers 2.
  const Case cases[] = {
      {"access key N", 2, 0, {GDK_KEY_n}, 2},
      {"access key Y in upper case", 2, 1, {GDK_KEY_Y}, 1},
      {"Enter on the default", 3, 1, {GDK_KEY_Return}, 2},
      {"Tab from the last wraps to the first", 3, 2, {GDK_KEY_Tab, GDK_KEY_Return}, 1},
      {"Shift+Tab from the first goes to the last",
       3,
       0,
       {GDK_KEY_ISO_Left_Tab, GDK_KEY_Return},
       3},
      {"arrows", 3, 0, {GDK_KEY_Right, GDK_KEY_Right, GDK_KEY_Left, GDK_KEY_Return}, 2},
      {"Left from the first wraps to the last", 3, 0, {GDK_KEY_Left, GDK_KEY_Return}, 3},
      {"Down from the last wraps to the first", 2, 1, {GDK_KEY_Down, GDK_KEY_Return}, 1},
      {"a default out of range is the last button", 2, 9, {GDK_KEY_KP_Enter}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps;
    // One step per key lets the box handle each focus move before the next key arrives on a later
    // tick.
    for (guint key : c.keys)
      steps.push_back(Key(key));
    EXPECT_EQ(Run(nullptr, c.count, c.defaultIndex, steps), c.result);
  }
}

TEST_F(MyMessageBoxTest, ClickAnswersTheButtonAndClosingAnswersZero) {
  EXPECT_EQ(Run(nullptr, 3, 0, {[](GtkWindow* box) {
                  gtk_button_clicked(GTK_BUTTON(BoxScript::Buttons(box)[2]));
                }}),
            3);
  EXPECT_EQ(Run(nullptr, 2, 0, {[](GtkWindow* box) {
                  GdkEvent* event = gdk_event_new(GDK_DELETE);
                  // Freeing the event drops a reference to its window, so the event is given one
                  // of its own.
                  event->any.window =
                      GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(box))));
                  event->any.send_event = TRUE;
                  gtk_main_do_event(event);
                  gdk_event_free(event);
                }}),
            0);
}

TEST_F(MyMessageBoxTest, OwnerIsDisabledWhileTheBoxShows) {
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(owner), "Installer");
  gtk_window_set_default_size(GTK_WINDOW(owner), 640, 480);
  gtk_widget_show_all(owner);
  // Starts as true so that the check below fails if the step never ran; the owner can only be seen
  // disabled from inside the box's loop.
  bool ownerSensitive = true;
  EXPECT_EQ(Run(GTK_WINDOW(owner), 2, 0,
                {[&](GtkWindow* box) {
                   ownerSensitive = gtk_widget_get_sensitive(owner);
                   EXPECT_EQ(gtk_window_get_transient_for(box), GTK_WINDOW(owner));
                 },
                 Key(GDK_KEY_y)}),
            1);
  EXPECT_FALSE(ownerSensitive);
  EXPECT_TRUE(gtk_widget_get_sensitive(owner));
  gtk_widget_destroy(owner);
}

TEST_F(MyMessageBoxTest, ButtonsKeepTheirSizeAndStepTheirIds) {
  std::vector<GtkAllocation> allocations;
  EXPECT_EQ(Run(nullptr, 3, 0,
                {[&](GtkWindow* box) {
                   for (GtkWidget* button : BoxScript::Buttons(box)) {
                     GtkAllocation allocation;
                     gtk_widget_get_allocation(button, &allocation);
                     // Copied while the box is still up, for comparison after it has ended.
                     allocations.push_back(allocation);
                   }
                 },
                 Key(GDK_KEY_Return)},
                ICON_WARNING),
            1);
  ASSERT_EQ(allocations.size(), 3u);
  for (size_t i = 0; i < allocations.size(); ++i) {
    EXPECT_EQ(allocations[i].width, BOX_BUTTON_WIDTH);
    EXPECT_EQ(allocations[i].height, BOX_BUTTON_HEIGHT);
    // Measured from the first button, the left edges have to be at 0, 105 and 210.
    EXPECT_EQ(allocations[i].x - allocations[0].x, static_cast<int>(i) * 105);
  }
  // Only the difference is checked, since controls made earlier may have moved the starting id.
  int first = NextControlId();
  EXPECT_EQ(NextControlId(), first + 4);
}

TEST_F(MyMessageBoxTest, ForegroundNeedsAWindow) {
  EXPECT_EQ(BringWindowToForeground(nullptr), 0);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The window has not been shown yet, so the visibility check below proves that this call shows
  // it.
  EXPECT_EQ(BringWindowToForeground(GTK_WINDOW(window)), 1);
  EXPECT_TRUE(gtk_widget_get_visible(window));
  gtk_widget_destroy(window);
}

TEST_F(MyMessageBoxTest, ComponentErrorIsShownAndAnsweredAsAFailure) {
  std::string shown;
  bool result = true;
  {
    BoxScript script("KVRQ Error", {[&](GtkWindow* box) {
                       auto* text =
                           dynamic_cast<MyTextBox*>(MyWnd::FromWidget(BoxScript::TextArea(box)));
                       // If the text or the single button is missing, shown stays empty and the
                       // final comparison fails; Enter is sent either way so that the modal call
                       // can end.
                       if (text != nullptr && BoxScript::Buttons(box).size() == 1)
                         shown = ToUtf8(text->Text());
                       BoxScript::SendKey(box, GDK_KEY_Return);
                     }});
    result = ReportComponentError(1813);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(shown, "ErrorCode:1813");
}

// GTK takes an underscore as the access key mark, so a literal one is doubled, while a doubled
// ampersand becomes a plain one and an ampersand with nothing after it is kept.
TEST(MnemonicLabelTest, AccessKeyMarksBecomeGtkMnemonics) {
  EXPECT_EQ(MyBtn::MnemonicLabel(u"Yes(&Y)"), "Yes(_Y)");
  EXPECT_EQ(MyBtn::MnemonicLabel(u"Save && quit"), "Save & quit");
  EXPECT_EQ(MyBtn::MnemonicLabel(u"snake_case"), "snake__case");
  EXPECT_EQ(MyBtn::MnemonicLabel(u"trailing&"), "trailing&");
}

}  // namespace
}  // namespace orvyn::installsupport::WinComponent
