// The Windows boot program's runs on the desktop: the boot window seen through its device context,
// the launcher a program of the harness that starts and ends at once.
#include <chrono>

#include "boot/app/tests/boot_run.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"
#include "testsupport/window_pixels_win.h"

// Last: the system's header names macros (WAIT_OBJECT_0, ...) that the mutex header's names are.
#include "platform/ui/win32_api.h"

namespace orvyn::boot::testing {

// The Windows runs go on real time. The chain's restarted boot program waits ten seconds for the
// first to end, which under Wine takes about two after the updater's window came, more than a
// faster clock leaves it.
const uint32_t FAST_TIME_SCALE = 1;
const uint32_t CHAIN_TIME_SCALE = 1;

void BootRun::SetUp() {
  BootSandbox::SetUp();
  fs::copy_file(testsupport::Utf8Path(ORVYN_UPDATER_CALLER_PATH),
                testsupport::Utf8Path(LauncherProgram()));
}

void BootRun::TearDown() {
  BootSandbox::TearDown();
}

std::optional<BootWindowLook> BootRun::LookAtTheBootWindow(const char* /*shotName*/) {
  const HWND window = ::FindWindowW(L"ORVYNBoot", nullptr);
  if (window == nullptr || !::IsWindowVisible(window))
    return std::nullopt;
  BootWindowLook look;
  look.pixels = testsupport::LookAtTheWindow(window);
  RECT outer{};
  ::GetWindowRect(window, &outer);
  look.frame = std::make_pair(static_cast<int>(outer.right - outer.left),
                              static_cast<int>(outer.bottom - outer.top));
  return look;
}

// The stand-in ends at once and records nothing.
void BootRun::ExpectTheLauncherStarted() {}
void BootRun::ExpectNoLauncherStarted() {}

// The boot program's own mutex is free.
bool BootRun::WaitUntilAllEnded(uint32_t boundMs) {
  return testsupport::WaitUntil(
      [] {
        suite::MutexHolder probe;
        return probe.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT));
      },
      std::chrono::milliseconds(boundMs), std::chrono::milliseconds(50));
}

void BootRun::InstallTheChainsLauncher() {}

// The boot program the updater started again is no child of this process: the chain is followed
// through the timeline.
void BootRun::ExpectTheChainReachedTheLauncher(const std::string& timeline,
                                               std::vector<std::string>& launcherSteps) {
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return TimelineHas(timeline, suite::TIMELINE_BOOT, "launcher-started"); },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(20)))
      << "boxes: " << m_sandbox.ShownBoxes().size() << "\n"
      << UpdaterSandbox::ReadFile(timeline);
  EXPECT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS));
  launcherSteps.clear();
}

}  // namespace orvyn::boot::testing
