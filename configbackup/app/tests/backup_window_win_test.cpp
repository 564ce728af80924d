// The dialog on screen as the system's own dialog: its texts in each language, the check box,
// and the buttons and keys reaching the dialog's logic.
#include "configbackup/app/win32_backup_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "configbackup/tool/tests/fake_seams.h"
#include "platform/core/utf16_win.h"
#include "platform/ui/hwnd.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::configbackup {
namespace {

using testing::FakeArchive;
using testing::RecordingWaitCursor;
using testing::ScriptedBoxes;
using testing::ScriptedPicker;

std::u16string TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return platform::FromWide(text);
}

// Handles what is waiting for this thread's windows (the button's own click messages).
void Pump() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// Posts the key to a control and runs the dialog's loop until the logic ends it. Should the key
// do nothing, OK ends the loop after a bound, which the test then sees as the wrong result.
int32_t RunWithKey(Win32BackupDialog& window, int32_t controlId, WPARAM key) {
  const HWND dialog = window.NativeWindow();
  ::PostMessageW(::GetDlgItem(dialog, controlId), platform::WM_KEYDOWN, key, 0);
  std::atomic<bool> ended{false};
  std::thread bound([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended)
      ::PostMessageW(dialog, platform::WM_COMMAND, IDOK, 0);
  });
  const int32_t result = window.Run();
  ended = true;
  bound.join();
  return result;
}

class BackupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH); }
  void TearDown() override { sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH); }

  ScriptedPicker picker;
  ScriptedBoxes boxes;
  RecordingWaitCursor cursor;
  FakeArchive archive{cursor};
  BackupActions actions{BackupToolSeams{picker, boxes, cursor, archive}};
};

TEST_F(BackupWindowTest, ShowsItsTextsInEachLanguageWithTheCheckBoxChecked) {
  struct Case {
    sysinfo::UiLanguage language;
    std::u16string title;
    std::u16string restore;
    std::u16string checkBox;
  } cases[] = {
      {sysinfo::UI_LANG_ENGLISH, u"HALCYON UI Backup Tool", u"Restore",
       u"Do not overwrite older data."},
      {sysinfo::UI_LANG_JAPANESE, u"ハルシオン UIバックアップツール", u"復元",
       u"バックアップデータがゲーム内のデータより古い場合は上書きしない。"},
      {sysinfo::UI_LANG_GERMAN, u"HALCYON UI-Backup-Tool", u"Import",
       u"Nicht überschreiben, wenn die Backup-Daten älter als die im Spiel aktiven sind."},
      {sysinfo::UI_LANG_FRENCH, u"Outil de sauvegarde de l'interface HALCYON", u"Importer",
       u"Ne pas écraser si les données de sauvegarde sont plus anciennes que celles du jeu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    sysinfo::SetUiLanguage(c.language);
    Win32BackupDialog window;
    BackupDialog dialog(window, actions);
    ASSERT_TRUE(window.Create(dialog));
    window.Show();
    const HWND native = window.NativeWindow();
    EXPECT_EQ(TextOf(native), c.title);
    EXPECT_EQ(TextOf(::GetDlgItem(native, IDC_RESTORE)), c.restore);
    EXPECT_EQ(TextOf(::GetDlgItem(native, IDC_NO_OVERWRITE_OLDER)), c.checkBox);
    EXPECT_TRUE(window.IsChecked(IDC_NO_OVERWRITE_OLDER));
    // Every control lies whole inside the dialog.
    RECT client{};
    ::GetClientRect(native, &client);
    for (const int32_t id : {IDC_INFO_TOP, IDC_INFO_BACKUP, IDC_BACKUP, IDC_INFO_RESTORE,
                             IDC_NO_OVERWRITE_OLDER, IDC_RESTORE, IDCANCEL}) {
      SCOPED_TRACE(id);
      const HWND control = ::GetDlgItem(native, id);
      ASSERT_NE(control, nullptr);
      EXPECT_TRUE(::IsWindowVisible(control));
      RECT box{};
      ::GetWindowRect(control, &box);
      ::MapWindowPoints(nullptr, native, reinterpret_cast<POINT*>(&box), 2);
      EXPECT_GE(box.left, client.left);
      EXPECT_GE(box.top, client.top);
      EXPECT_LE(box.right, client.right);
      EXPECT_LE(box.bottom, client.bottom);
    }
  }
}

TEST_F(BackupWindowTest, UncheckingTheBoxAndPressingRestoreOverwritesEverything) {
  Win32BackupDialog window;
  BackupDialog dialog(window, actions);
  ASSERT_TRUE(window.Create(dialog));
  window.Show();
  const HWND native = window.NativeWindow();
  ::SendMessageW(::GetDlgItem(native, IDC_NO_OVERWRITE_OLDER), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(window.IsChecked(IDC_NO_OVERWRITE_OLDER));
  picker.answers = {"C:/backups/ORVYNconf.fea"};
  boxes.confirmations = {true};
  ::SendMessageW(::GetDlgItem(native, IDC_RESTORE), BM_CLICK, 0, 0);
  Pump();
  ASSERT_EQ(archive.calls.size(), 1u);
  EXPECT_TRUE(archive.calls[0].overwriteAll);
  EXPECT_TRUE(archive.calls[0].underWaitCursor);
  EXPECT_EQ(picker.calls[0].owner, window.Window());
  EXPECT_EQ(boxes.shown.back().owner, window.Window());
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.Result(), IDC_RESTORE);
  EXPECT_FALSE(::IsWindowVisible(native));
}

TEST_F(BackupWindowTest, ACancelledBackupLeavesTheDialogAndTheCloseBoxEndsIt) {
  Win32BackupDialog window;
  BackupDialog dialog(window, actions);
  ASSERT_TRUE(window.Create(dialog));
  window.Show();
  ::SendMessageW(::GetDlgItem(window.NativeWindow(), IDC_BACKUP), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(picker.calls.size(), 1u);
  EXPECT_TRUE(archive.calls.empty());
  EXPECT_FALSE(window.IsEnded());
  ::SendMessageW(window.NativeWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.Result(), IDCANCEL);
  EXPECT_TRUE(archive.calls.empty());
}

// The dialog's own loop serves its keys: Escape is Cancel wherever the focus is.
TEST_F(BackupWindowTest, EscapeInTheDialogsLoopEndsItWithCancel) {
  Win32BackupDialog window;
  BackupDialog dialog(window, actions);
  ASSERT_TRUE(window.Create(dialog));
  EXPECT_EQ(RunWithKey(window, IDC_RESTORE, VK_ESCAPE), IDCANCEL);
  EXPECT_TRUE(picker.calls.empty());
}

}  // namespace
}  // namespace orvyn::configbackup
