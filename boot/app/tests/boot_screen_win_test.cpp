// The Windows boot window among the desktop's windows: what another program sends it.
#include <chrono>
#include <cstdint>
#include <string>

#include "boot/app/tests/boot_run.h"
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

// The boot window's private messages name a request of the boot thread's by its address; another
// program of the desktop may send the same numbers with any address in them. The window takes
// them without acting, answers on and the download goes on.
TEST_F(BootProgram, PrivateMessagesFromAnotherProgramAreIgnored) {
  UpdaterProcess& boot = StartStalledDownload();
  const HWND window = TheShownBootWindow();
  ASSERT_NE(window, nullptr);
  // The class the program named from its string table redraws the whole window on a resize.
  EXPECT_EQ(::GetClassLongPtrW(window, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
  const WPARAM pointers[] = {0, 0x1234, static_cast<WPARAM>(0x7FF6DEAD0000ull & UINTPTR_MAX)};
  for (const UINT message : {3025u, 3026u, 3027u}) {
    for (const WPARAM pointer : pointers) {
      SCOPED_TRACE(std::to_string(message) + " " + std::to_string(pointer));
      DWORD_PTR answer = 1;
      EXPECT_NE(::SendMessageTimeoutW(window, message, pointer, 0, SMTO_ABORTIFHUNG, RUN_BOUND_MS,
                                      &answer),
                0);
      EXPECT_EQ(answer, 0u);
    }
  }
  DWORD_PTR answer = 0;
  EXPECT_NE(::SendMessageTimeoutW(window, platform::WM_NULL, 0, 0, SMTO_ABORTIFHUNG, RUN_BOUND_MS,
                                  &answer),
            0);
  EXPECT_TRUE(boot.StaysRunningFor(100));
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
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
