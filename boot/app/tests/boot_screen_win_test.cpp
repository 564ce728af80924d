// The Windows boot window among the desktop's windows: what another program sends it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boot/app/tests/boot_run.h"
#include "boot/core/boot_codes.h"
#include "testsupport/message_stranger.h"
#include "testsupport/started_program.h"
#include "testsupport/wait_until.h"

// Last: the system's header names macros (WAIT_OBJECT_0, ...) that the mutex header's names are.
#include "platform/ui/win32_api.h"

namespace orvyn::boot::testing {
namespace {

// The boot window once it shows; null when it has not within the run's bound.
HWND TheShownBootWindow() {
  HWND window = nullptr;
  const bool shown = testsupport::WaitUntil(
      [&] {
        window = ::FindWindowW(L"ORVYNBoot", nullptr);
        return window != nullptr && ::IsWindowVisible(window);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  return shown ? window : nullptr;
}

// Each of the other program's sends is bounded by 20 s: a window that hangs on one ends it then.
constexpr uint32_t STRANGER_BOUND_MS = 120000;

// The boot window's box requests name a request of the boot thread's by its address, and its turn
// to the progress page is the boot thread's own; another program of the desktop sends the same
// numbers with any number in them while the version check runs (the publisher answers it with
// nothing, so the status page stays up). The window takes them without acting: it answers them,
// shows no box of theirs and stays on its status page.
TEST_F(BootProgram, PrivateMessagesFromAnotherProgramAreIgnored) {
  ASSERT_TRUE(Publisher().SetCheckFault(tools::CheckFault::Stall));
  UpdaterProcess& boot = StartBoot();
  const HWND window = TheShownBootWindow();
  ASSERT_NE(window, nullptr);
  // The class the program named from its string table redraws the whole window on a resize.
  EXPECT_EQ(::GetClassLongPtrW(window, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
  const HWND bar = ::FindWindowExW(window, nullptr, L"msctls_progress32", nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(::IsWindowVisible(bar));

  const std::vector<uint64_t> values = {0, 0x1234, testsupport::RandomUserAddress()};
  testsupport::StartedProgram stranger(testsupport::MessageStrangerCommand(
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)),
      {{3025, values}, {3026, values}, {3027, values}}));
  ASSERT_TRUE(stranger.Started());
  const std::optional<int> ended = stranger.Wait(std::chrono::milliseconds(STRANGER_BOUND_MS));
  ASSERT_TRUE(ended.has_value()) << stranger.TakeOutput();
  EXPECT_EQ(*ended, 0) << stranger.TakeOutput();

  // The bar is the progress page's, which a failed check never shows: a page turned would show it.
  EXPECT_FALSE(::IsWindowVisible(bar));
  // The check's own box alone, should it have given up meanwhile on a slow machine.
  for (const auto& box : m_sandbox.ShownBoxes())
    EXPECT_EQ(box.textId, ERROR_VERSION_CHECK) << box.text;
  boot.Kill();
}

// A shortcut set to start the program minimised: the window comes up as the starter asked.
TEST_F(BootProgram, TheWindowIsShownAsItsStarterAsked) {
  UpdaterProcess& boot = StartStalledDownload(SW_SHOWMINNOACTIVE);
  const HWND window = TheShownBootWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(::IsIconic(window));
  boot.Kill();
}

}  // namespace
}  // namespace orvyn::boot::testing
