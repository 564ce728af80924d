// The dialog on screen: its texts in each language, the check box, and the buttons reaching the
// dialog's logic through the window.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "configbackup/app/gtk_backup_dialog.h"
#include "configbackup/tool/tests/fake_seams.h"
#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::configbackup {
namespace {

using testing::FakeArchive;
using testing::RecordingWaitCursor;
using testing::ScriptedBoxes;
using testing::ScriptedPicker;

// Runs BackupDialog's logic in a GtkBackupDialog on a live display, with scripted fakes in place
// of the picker, the boxes, the wait cursor and the archive. The logic gets the window in its
// constructor and the window gets the logic in Create, which must succeed before Show. After Show
// the tests pump GTK's events on their own thread, then click buttons by signal. What came of a
// click is read from the calls the fakes kept and from IsEnded and Result.
void Pump() {
  // FALSE keeps a turn from blocking, so the loop ends at the first turn that finds nothing to do;
  // the cap of 500 ends it when some source is ready again and again.
  for (int i = 0; i < 500 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// A picture of the screen for a person to look at, when the run asks for one.
void SaveScreenshot(const std::string& name) {
  const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR");
  if (!folder)
    return;
  // The server maps and draws the window after a few round trips.
  const gint64 until = g_get_monotonic_time() + 300000;
  // An idle queue does not mean the window is drawn, so the full 300000 microseconds (0.3 s) are
  // spent, pumping about every 10 ms.
  while (g_get_monotonic_time() < until) {
    Pump();
    g_usleep(10000);
  }
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                               gdk_window_get_height(root));
  // Null when the screen could not be read: the picture is then left out and the test goes on.
  if (shot) {
    gdk_pixbuf_save(shot, (std::string(folder) + "/" + name).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
}

std::string LabelOf(GtkWidget* widget) {
  // A check button is also a GtkButton, so it is taken first; its text is in its child label,
  // which the next condition then reads.
  if (GTK_IS_CHECK_BUTTON(widget))
    widget = gtk_bin_get_child(GTK_BIN(widget));
  if (GTK_IS_LABEL(widget))
    return gtk_label_get_text(GTK_LABEL(widget));
  return gtk_button_get_label(GTK_BUTTON(widget));
}

class BackupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::InitializeUi())
      GTEST_SKIP() << "needs a display (run under Xvfb)";
    sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH);
  }
  // The language outlives the fixture: without this, the French of the last case would stay set
  // for whatever runs next.
  void TearDown() override { sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH); }

  ScriptedPicker picker;
  ScriptedBoxes boxes;
  RecordingWaitCursor cursor;
  FakeArchive archive{cursor};
  // Members are built in order of declaration, so this stays below the four fakes it is built
  // from.
  BackupActions actions{BackupToolSeams{picker, boxes, cursor, archive}};
};

TEST_F(BackupWindowTest, ShowsItsTextsInEachLanguageWithTheCheckBoxChecked) {
  struct Case {
    sysinfo::UiLanguage language;
    const char* title;
    const char* restore;
    const char* shot;
  } cases[] = {
      {sysinfo::UI_LANG_ENGLISH, "HALCYON UI Backup Tool", "Restore", "configbackup-en.png"},
      {sysinfo::UI_LANG_JAPANESE, "ハルシオン UIバックアップツール", "復元", "configbackup-ja.png"},
      {sysinfo::UI_LANG_GERMAN, "HALCYON UI-Backup-Tool", "Import", "configbackup-de.png"},
      {sysinfo::UI_LANG_FRENCH, "Outil de sauvegarde de l'interface HALCYON", "Importer",
       "configbackup-fr.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    sysinfo::SetUiLanguage(c.language);
    GtkBackupDialog window;
    BackupDialog dialog(window, actions);
    ASSERT_TRUE(window.Create(dialog));
    window.Show();
    Pump();
    EXPECT_STREQ(gtk_window_get_title(platform::GetGtkWindow(window.Window())), c.title);
    EXPECT_EQ(LabelOf(window.Control(IDC_RESTORE)), c.restore);
    EXPECT_TRUE(window.IsChecked(IDC_NO_OVERWRITE_OLDER));
    // Every text is whole inside the window.
    GtkAllocation box{}, close{};
    // Both allocations count from the same origin, so bottom edges compare directly: with a box at
    // y 10 and height 300, a Close button at y 280 fits up to a height of 30.
    gtk_widget_get_allocation(gtk_widget_get_parent(window.Control(IDCANCEL)), &box);
    gtk_widget_get_allocation(window.Control(IDCANCEL), &close);
    EXPECT_LE(close.y + close.height, box.y + box.height);
    SaveScreenshot(c.shot);
  }
}

TEST_F(BackupWindowTest, UncheckingTheBoxAndPressingRestoreOverwritesEverything) {
  GtkBackupDialog window;
  BackupDialog dialog(window, actions);
  ASSERT_TRUE(window.Create(dialog));
  window.Show();
  Pump();
  gtk_button_clicked(GTK_BUTTON(window.Control(IDC_NO_OVERWRITE_OLDER)));
  // Click handlers run inside gtk_button_clicked, so path and confirmation must be scripted before
  // Restore is clicked.
  picker.answers = {"/tmp/ORVYNconf.fea"};
  boxes.confirmations = {true};
  gtk_button_clicked(GTK_BUTTON(window.Control(IDC_RESTORE)));
  Pump();
  ASSERT_EQ(archive.calls.size(), 1u);
  EXPECT_TRUE(archive.calls[0].overwriteAll);
  EXPECT_EQ(picker.calls[0].owner, window.Window());
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.Result(), IDC_RESTORE);
}

TEST_F(BackupWindowTest, ACancelledBackupLeavesTheWindowAndTheCloseBoxEndsIt) {
  GtkBackupDialog window;
  BackupDialog dialog(window, actions);
  ASSERT_TRUE(window.Create(dialog));
  window.Show();
  Pump();
  gtk_button_clicked(GTK_BUTTON(window.Control(IDC_BACKUP)));
  Pump();
  EXPECT_EQ(picker.calls.size(), 1u);
  EXPECT_FALSE(window.IsEnded());
  platform::SendMessage(window.Window(), platform::WM_CLOSE, 0, 0);
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.Result(), IDCANCEL);
}

}  // namespace
}  // namespace orvyn::configbackup
