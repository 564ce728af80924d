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
  testsupport::WaitUntil(
      [&] {
        window = ::FindWindowW(L"ORVYNBoot", nullptr);
        if (window != nullptr && ::IsWindowVisible(window))
          seen = LookAtTheWindow(window);
        return (seen.whiteShare > 0.5 && seen.darkPixels > 30) || !boot.StaysRunningFor(0);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 30);  // the status line
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  // The first run wrote the configuration into the user folder.
  EXPECT_TRUE(fs::exists(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg"));
}

TEST_F(BootScreen, AMissingLauncherAsksForAReinstallAndEnds) {
  fs::remove(LauncherProgram());
  UpdaterProcess& boot = StartBoot();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);  // -1
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].textId, 11028);
  EXPECT_EQ(boxes[1].textId, 11018);
  // Each box lists its own failure only.
  EXPECT_EQ(boxes[1].text.find("11028"), std::string::npos) << boxes[1].text;
}

TEST_F(BootScreen, TheProgressPageShowsTheDownload) {
  const std::string patch = PublishBootPatch("orvynboot_data.bin", 4 << 20);
  // The patch file stops coming halfway, so the page can be looked at.
  ASSERT_TRUE(Publisher().SetDownloadFault(patch, tools::DownloadFault::Stall, 2 << 20));
  UpdaterProcess& boot = StartBoot();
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

TEST_F(BootScreen, AServerErrorShowsItsOwnRowNotTheGenericText) {
  ASSERT_TRUE(Publisher().SetCheckFault(tools::CheckFault::NotFound));
  UpdaterProcess& boot = StartBoot();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11001);
  EXPECT_EQ(boxes[0].captionId, 405);
  EXPECT_EQ(boxes[0].caption, "ORVYN Boot Error");
  EXPECT_EQ(boxes[0].text.rfind("Unable to connect to the version check server.", 0), 0u)
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("[404]"), std::string::npos);
}

// An installed updater that is empty or cut (what a rewrite in place left when it was killed)
// cannot run: the boot program says so, with what to do, rather than ending with nothing shown.
TEST_F(BootScreen, ADamagedUpdaterIsSaidSoWithWhatToDo) {
  PublishBootPatch("orvynboot_data.bin", 1 << 16);
  const std::string updater = m_sandbox.BootFolder() + "/orvynupdater.exe";
  for (const uintmax_t size : {uintmax_t{0}, uintmax_t{65536}}) {
    SCOPED_TRACE(size);
    fs::remove(updater);
    fs::copy_file(ORVYNUPDATER_PATH, updater);
    fs::resize_file(updater, size);
    fs::remove(m_sandbox.BoxLogPath());
    UpdaterProcess& boot = StartBoot();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, 11041);
    EXPECT_EQ(boxes[0].caption, "ORVYN Boot Error");
    EXPECT_NE(boxes[0].text.find("Please reinstall the latest version of HALCYON."),
              std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("[11035]"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(fs::exists(m_sandbox.BootFolder() + "/orvynboot_data.bin"));
  }
}

TEST_F(BootScreen, ASecondBootProgramSaysItIsRunning) {
  // This process holds the boot program's mutex as a running one would.
  suite::MutexHolder first;
  ASSERT_TRUE(first.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT)));
  UpdaterProcess& boot = StartBoot();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);  // -1
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 403);
  EXPECT_EQ(boxes[0].captionId, 411);
  EXPECT_EQ(boxes[0].text, "The HALCYON Updater/Launcher is already running.");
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
  const auto launcherStarted = [&] {
    for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline)) {
      if (event.program == "boot" && event.event == "launcher-started")
        return true;
    }
    return false;
  };
  ASSERT_TRUE(testsupport::WaitUntil(launcherStarted, std::chrono::milliseconds(RUN_BOUND_MS),
                                     std::chrono::milliseconds(20)))
      << "boxes: " << m_sandbox.ShownBoxes().size() << "\n"
      << UpdaterSandbox::ReadFile(timeline);
  EXPECT_TRUE(WaitUntilNoBootProgram(RUN_BOUND_MS));
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());

  // The updater installed the patch into the boot folder and wrote the boot version.
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.BootFolder() + "/orvynboot.ver"), PATCH_VERSION);
  EXPECT_EQ(fs::file_size(m_sandbox.BootFolder() + "/orvynboot_data.bin"), 1u << 20);
  EXPECT_FALSE(fs::exists(m_sandbox.Downloads() + "/LauncherPatchInstall.list"));
  EXPECT_TRUE(fs::exists(m_sandbox.Downloads() + "/orvynupdater.exe"));
  // Two checks: the old version, then the new one, which is current.
  const std::vector<std::string> checks = CheckTargets();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_NE(checks[0].find(std::string("/") + INSTALLED_VERSION + "/?time="), std::string::npos);
  EXPECT_NE(checks[1].find(std::string("/") + PATCH_VERSION + "/?time="), std::string::npos);

  // The steps in the order the programs took them, each from its own clock.
  std::vector<std::string> steps;
  for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline)) {
    if (event.event != "started" && event.event != "window-shown" &&
        event.event != "install-begin" && event.event != "download-begin")
      steps.push_back(event.program + " " + event.event + " " + event.details);
  }
  EXPECT_EQ(steps, BootPatchChainSteps(std::to_string(fs::file_size(DataFolder() + "/" + patch))));
}

}  // namespace
}  // namespace orvyn::boot::testing
