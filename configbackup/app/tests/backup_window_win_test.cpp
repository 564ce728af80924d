// The system's own dialog serves its keys in a loop of its own, as a modal dialog's loop would.
#include "configbackup/app/win32_backup_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "configbackup/app/tests/backup_window_fixture.h"
#include "platform/ui/messages.h"

namespace orvyn::configbackup::testing {
namespace {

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

// The dialog's own loop serves its keys: Escape is Cancel wherever the focus is.
TEST_F(BackupWindowTest, EscapeInTheDialogsLoopEndsItWithCancel) {
  Win32BackupDialog window;
  BackupDialog dialog(window, actions);
  ASSERT_TRUE(window.Create(dialog));
  EXPECT_EQ(RunWithKey(window, IDC_RESTORE, VK_ESCAPE), IDCANCEL);
  EXPECT_TRUE(picker.calls.empty());
}

}  // namespace
}  // namespace orvyn::configbackup::testing
