// The Windows boot program as the player starts it, on the desktop, against the host build's
// local publisher: its window while it checks, and the boxes it ends with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "boot/app/tests/boot_sandbox.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"
#include "testsupport/window_pixels_win.h"

// Last: the system's header names macros (WAIT_OBJECT_0, ...) that the mutex header's names are.
#include "platform/ui/win32_api.h"

namespace orvyn::boot::testing {
namespace {

using testsupport::LookAtTheWindow;
using testsupport::WindowPixels;

// The sandbox checked against a publisher that has nothing newer, with a program of the harness
// that starts and ends at once as the launcher's stand-in. Its waits run `timeScale` times
// faster.
class BootScreen : public BootSandbox {
 protected:
  explicit BootScreen(uint32_t timeScale = 1) : BootSandbox(timeScale) {}

  void SetUp() override {
    BootSandbox::SetUp();
    fs::copy_file(ORVYN_UPDATER_CALLER_PATH, LauncherProgram());
  }

  // True once no boot program runs any more: the boot program's own mutex is free.
  static bool WaitUntilNoBootProgram(uint32_t boundMs) {
    return testsupport::WaitUntil(
        [] {
          suite::MutexHolder probe;
          return probe.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT));
        },
        std::chrono::milliseconds(boundMs), std::chrono::milliseconds(50));
  }
};

TEST_F(BootScreen, TheWindowShowsTheCheckThenTheLauncherIsStarted) {
  UpdaterProcess& boot = StartBoot();
  // The window stays while the check runs: look at it meanwhile, however late it shows.
  WindowPixels seen;
  HWND window = nullptr;
  RECT outer{};
  testsupport::WaitUntil(
      [&] {
        window = ::FindWindowW(L"ORVYNBoot", nullptr);
        if (window != nullptr && ::IsWindowVisible(window)) {
          seen = LookAtTheWindow(window);
          ::GetWindowRect(window, &outer);
        }
        return (seen.whiteShare > 0.5 && seen.darkPixels > 30) || !boot.StaysRunningFor(0);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 30);  // the status line
  // 640 x 148 as a whole window, frame and caption included.
  EXPECT_EQ(outer.right - outer.left, 640);
  EXPECT_EQ(outer.bottom - outer.top, 148);
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  // The first run wrote the configuration into the user folder.
  EXPECT_TRUE(fs::exists(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg"));
}

TEST_F(BootScreen, AMissingLauncherAsksForAReinstallAndEnds) {
  ExpectAMissingLauncherAsksForAReinstall();
}

TEST_F(BootScreen, TheProgressPageShowsTheDownload) {
  UpdaterProcess& boot = StartStalledDownload();
  // Looked at until the page is up, however busy the machine: the download stands still at its
  // stall, so the page stays.
  WindowPixels seen;
  testsupport::WaitUntil(
      [&] {
        const HWND window = ::FindWindowW(L"ORVYNBoot", nullptr);
        if (window != nullptr && ::IsWindowVisible(window))
          seen = LookAtTheWindow(window);
        return seen.colouredPixels > 200;
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 60);       // title, file, sizes and time lines
  EXPECT_GT(seen.colouredPixels, 200);  // the bar, half full
  EXPECT_TRUE(boot.StaysRunningFor(100));
  boot.Kill();
}

// The boot window's private messages name a request of the boot thread's by its address; another
// program of the desktop may send the same numbers with any address in them. The window takes
// them without acting, answers on and the download goes on.
TEST_F(BootScreen, PrivateMessagesFromAnotherProgramAreIgnored) {
  UpdaterProcess& boot = StartStalledDownload();
  HWND window = nullptr;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        window = ::FindWindowW(L"ORVYNBoot", nullptr);
        return window != nullptr && ::IsWindowVisible(window);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50)));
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

TEST_F(BootScreen, AServerErrorShowsItsOwnRowNotTheGenericText) {
  ExpectAServerErrorShowsItsOwnRow();
}

TEST_F(BootScreen, ADamagedUpdaterIsSaidSoWithWhatToDo) {
  ExpectADamagedUpdaterIsSaidSo();
}

TEST_F(BootScreen, ASecondBootProgramSaysItIsRunning) {
  ExpectASecondBootProgramSaysItIsRunning();
}

// On real time: the restarted boot program waits ten seconds for the first to end, which under
// Wine takes about two after the updater's window came, more than a faster clock leaves it.
class StartChain : public BootScreen {
 protected:
  StartChain() : BootScreen(1) {}
};

TEST_F(StartChain, ABootPatchIsInstalledByTheUpdaterAndTheBootProgramThenStartsTheLauncher) {
  const std::string patch = PublishBootPatch("orvynboot_data.bin", 1 << 20);
  const std::string timeline = m_sandbox.Root() + "/timeline";
  std::optional<testsupport::ScopedEnv> timelineValue;
  timelineValue.emplace(suite::TIMELINE_VARIABLE, timeline);
  UpdaterProcess& boot = StartBoot({"-issteam"});
  timelineValue.reset();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  // The boot program the updater started again is no child of this process.
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return TimelineHas(timeline, suite::TIMELINE_BOOT, "launcher-started"); },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(20)))
      << "boxes: " << m_sandbox.ShownBoxes().size() << "\n"
      << UpdaterSandbox::ReadFile(timeline);
  EXPECT_TRUE(WaitUntilNoBootProgram(RUN_BOUND_MS));
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());

  ExpectTheBootPatchInstalled();

  // The steps in the order the programs took them, each from its own clock.
  EXPECT_EQ(ChainSteps(timeline),
            BootPatchChainSteps(std::to_string(fs::file_size(DataFolder() + "/" + patch))));
}

}  // namespace
}  // namespace orvyn::boot::testing
