// The dialog on screen: its texts in each language, the check box, and the buttons reaching the
// dialog's logic through the window.
#include <string>

#include "configbackup/app/tests/backup_window_fixture.h"
#include "configbackup/app/tests/screen_dialog.h"

namespace orvyn::configbackup::testing {
namespace {

// Puts its checks to the dialog through ScreenDialog, so no GTK or Win32 call appears here. The
// fixture's base supplies the scripted picker, boxes and archive, along with the actions each
// dialog is built on. The tests create the dialog, act on it by control id and then read both the
// dialog's state and the calls the fakes kept. Event handling is left to ScreenDialog, which does
// it inside its own methods.
TEST_F(BackupWindowTest, ShowsItsTextsInEachLanguageWithTheCheckBoxChecked) {
  struct Case {
    sysinfo::UiLanguage language;
    std::string title;
    std::string restore;
    std::string checkBox;
    const char* shot;
  } cases[] = {
      {sysinfo::UI_LANG_ENGLISH, "HALCYON UI Backup Tool", "Restore",
       "Do not overwrite older data.", "configbackup-en.png"},
      {sysinfo::UI_LANG_JAPANESE, "ハルシオン UIバックアップツール", "復元",
       "バックアップデータがゲーム内のデータより古い場合は上書きしない。", "configbackup-ja.png"},
      {sysinfo::UI_LANG_GERMAN, "HALCYON UI-Backup-Tool", "Import",
       "Nicht überschreiben, wenn die Backup-Daten älter als die im Spiel aktiven sind.",
       "configbackup-de.png"},
      {sysinfo::UI_LANG_FRENCH, "Outil de sauvegarde de l'interface HALCYON", "Importer",
       "Ne pas écraser si les données de sauvegarde sont plus anciennes que celles du jeu.",
       "configbackup-fr.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Set ahead of the dialog, which is built anew for each case.
    sysinfo::SetUiLanguage(c.language);
    ScreenDialog window(actions);
    ASSERT_TRUE(window.Create());
    window.Show();
    EXPECT_EQ(window.Title(), c.title);
    EXPECT_EQ(window.ControlText(IDC_RESTORE), c.restore);
    EXPECT_EQ(window.ControlText(IDC_NO_OVERWRITE_OLDER), c.checkBox);
    EXPECT_TRUE(window.IsChecked(IDC_NO_OVERWRITE_OLDER));
    // Every control is shown whole inside the dialog.
    const platform::Rect content = window.ContentFrame();
    for (const int32_t id : {IDC_INFO_TOP, IDC_INFO_BACKUP, IDC_BACKUP, IDC_INFO_RESTORE,
                             IDC_NO_OVERWRITE_OLDER, IDC_RESTORE, IDCANCEL}) {
      // Joins the title in the trace, so a failure names both the language's dialog and the
      // control.
      SCOPED_TRACE(id);
      const std::optional<platform::Rect> control = window.ShownControlFrame(id);
      // Empty for a control that is missing or hidden; the frame is dereferenced below, so the
      // test must stop here.
      ASSERT_TRUE(control.has_value());
      // Touching an edge counts as inside: in content 400 wide, a right edge of 400 passes and 401
      // fails.
      EXPECT_GE(control->left, content.left);
      EXPECT_GE(control->top, content.top);
      EXPECT_LE(control->right, content.right);
      EXPECT_LE(control->bottom, content.bottom);
    }
    window.SaveScreenshot(c.shot);
  }
}

TEST_F(BackupWindowTest, UncheckingTheBoxAndPressingRestoreOverwritesEverything) {
  ScreenDialog window(actions);
  ASSERT_TRUE(window.Create());
  window.Show();
  window.Click(IDC_NO_OVERWRITE_OLDER);
  EXPECT_FALSE(window.IsChecked(IDC_NO_OVERWRITE_OLDER));
  // Scripted before the click, as the restore has already run by the time Click returns.
  picker.answers = {"C:/backups/ORVYNconf.fea"};
  boxes.confirmations = {true};
  window.Click(IDC_RESTORE);
  // An ASSERT, because calls[0] below needs an entry.
  ASSERT_EQ(archive.calls.size(), 1u);
  EXPECT_TRUE(archive.calls[0].overwriteAll);
  EXPECT_TRUE(archive.calls[0].underWaitCursor);
  EXPECT_EQ(picker.calls[0].owner, window.Window());
  EXPECT_EQ(boxes.shown.back().owner, window.Window());
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.Result(), IDC_RESTORE);
  EXPECT_FALSE(window.IsShown());
}

TEST_F(BackupWindowTest, ACancelledBackupLeavesTheDialogAndTheCloseBoxEndsIt) {
  ScreenDialog window(actions);
  ASSERT_TRUE(window.Create());
  window.Show();
  window.Click(IDC_BACKUP);
  EXPECT_EQ(picker.calls.size(), 1u);
  // No path was scripted, so the pick ends without one and the archive must stay untouched.
  EXPECT_TRUE(archive.calls.empty());
  EXPECT_FALSE(window.IsEnded());
  window.PressCloseBox();
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.Result(), IDCANCEL);
  EXPECT_TRUE(archive.calls.empty());
}

// The dialog's own loop serves its keys: Escape is Cancel wherever the focus is.
TEST_F(BackupWindowTest, EscapeInTheDialogsLoopEndsItWithCancel) {
  ScreenDialog window(actions);
  ASSERT_TRUE(window.Create());
  // Show is not called first; the loop is entered straight after Create. A key without effect
  // would give IDOK after 20 seconds instead.
  EXPECT_EQ(window.RunPressingEscapeIn(IDC_RESTORE), IDCANCEL);
  EXPECT_TRUE(picker.calls.empty());
}

}  // namespace
}  // namespace orvyn::configbackup::testing
