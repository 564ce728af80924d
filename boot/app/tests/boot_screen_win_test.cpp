// The Windows boot program as the player starts it, on the desktop, against the host build's
// local publisher: its window while it checks, and the boxes it ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "boot/window/boot_window.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"
#include "testsupport/window_pixels_win.h"
#include "tools/patchgen/patch_description.h"
#include "tools/publisher/publisher_faults.h"
#include "tools/publisher/publisher_process.h"
#include "updater/harness/updater_run.h"

// Last: the system's header names macros (WAIT_OBJECT_0, ...) that the mutex header's names are.
#include "platform/ui/win32_api.h"

namespace orvyn::boot::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::LookAtTheWindow;
using testsupport::WindowPixels;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

inline constexpr uint32_t RUN_BOUND_MS = 30000;
inline constexpr const char* PATCH_VERSION = "2019.03.12.0000.0001";

// An install of the boot program and the updater in a sandbox, checked against a publisher that
// has nothing newer. Its waits run `timeScale` times faster.
class BootScreen : public ::testing::Test {
 protected:
  explicit BootScreen(uint32_t timeScale = 1) : m_sandbox(timeScale) {}

  void SetUp() override {
    const std::string boot = m_sandbox.BootFolder();
    fs::copy_file(ORVYNBOOT_PATH, boot + "/orvynboot.exe");
    fs::copy_file(ORVYNUPDATER_PATH, boot + "/orvynupdater.exe");
    // The launcher's stand-in: a program of the harness that starts and ends at once.
    fs::copy_file(ORVYN_UPDATER_CALLER_PATH, boot + "/orvynlauncher.exe");
    UpdaterSandbox::WriteFile(boot + "/orvynboot.ver", "2019.01.01.0000.0000");
    fs::create_directories(DataFolder() + "/boot");
    UpdaterSandbox::WriteFile(DataFolder() + "/patches.list", "");
  }
  void TearDown() override {
    for (UpdaterProcess& run : m_runs)
      run.Kill();
  }

  std::string DataFolder() const { return m_sandbox.Root() + "/data"; }

  void StartPublisher() {
    tools::PublisherProcessOptions options;
    options.program = ORVYN_PUBLISHER_PROGRAM;
    options.dataFolder = DataFolder();
    m_publisher = std::make_unique<tools::PublisherProcess>(options);
    std::string error;
    ASSERT_TRUE(m_publisher->Start(error)) << error;
    m_publisherAddress.emplace(suite::PUBLISHER_VARIABLE,
                               "127.0.0.1:" + std::to_string(m_publisher->HttpsPort()));
    m_caFile.emplace("ORVYN_CA_FILE", tools::TestCaCertificate());
  }

  UpdaterProcess& StartBoot(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {m_sandbox.BootFolder() + "/orvynboot.exe"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("-userpath=" + m_sandbox.UserFolder() + "/");
    m_runs.push_back(UpdaterProcess::StartWithArguments(argv));
    return m_runs.back();
  }

  // A boot patch that writes one file of `size` bytes into the boot folder, published for the
  // boot repository; its path below the data folder.
  std::string PublishBootPatch(const std::string& fileName, size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
    UpdaterSandbox::WriteFile(m_sandbox.Root() + "/patch-source.bin", bytes);
    tools::GeneratedPatch patch;
    std::string error;
    EXPECT_TRUE(
        tools::BuildFromDescription("header 3 0\nstored\nfile " + fileName + " patch-source.bin\n",
                                    m_sandbox.Root(), patch, error))
        << error;
    const std::string path = std::string("boot/D") + PATCH_VERSION + ".patch";
    EXPECT_TRUE(patch.patch.WriteTo(DataFolder() + "/" + path));
    UpdaterSandbox::WriteFile(
        DataFolder() + "/patches.list",
        std::string("zavidazo_vuzozov_boot\t") + PATCH_VERSION + "\t" + path + "\t1048576\n");
    return path;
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

  UpdaterSandbox m_sandbox;
  std::unique_ptr<tools::PublisherProcess> m_publisher;
  std::optional<testsupport::ScopedEnv> m_publisherAddress;
  std::optional<testsupport::ScopedEnv> m_caFile;
  std::vector<UpdaterProcess> m_runs;
};

TEST_F(BootScreen, TheWindowShowsTheCheckThenTheLauncherIsStarted) {
  StartPublisher();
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
  fs::remove(m_sandbox.BootFolder() + "/orvynlauncher.exe");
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
  StartPublisher();
  // The patch file stops coming halfway, so the page can be looked at.
  ASSERT_TRUE(m_publisher->SetDownloadFault(patch, tools::DownloadFault::Stall, 2 << 20));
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
  StartPublisher();
  ASSERT_TRUE(m_publisher->SetCheckFault(tools::CheckFault::NotFound));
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
  StartPublisher();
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
  StartPublisher();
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
  std::vector<std::string> checks;
  for (const auto& request : m_publisher->CheckRequests())
    checks.push_back(request.target);
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_NE(checks[0].find("/2019.01.01.0000.0000/?time="), std::string::npos);
  EXPECT_NE(checks[1].find(std::string("/") + PATCH_VERSION + "/?time="), std::string::npos);

  // The steps in the order the programs took them, each from its own clock.
  std::vector<std::string> steps;
  for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline)) {
    if (event.event != "started" && event.event != "window-shown" &&
        event.event != "install-begin" && event.event != "download-begin")
      steps.push_back(event.program + " " + event.event + " " + event.details);
  }
  const std::string patchBytes = std::to_string(fs::file_size(DataFolder() + "/" + patch));
  const std::vector<std::string> expected = {
      "boot check-begin ",
      "boot check-end result=1 current=0",
      "boot download-end file=D2019.03.12.0000.0001.patch bytes=" + patchBytes,
      "boot updater-started file=orvynupdater.exe",
      "updater install-end file=D2019.03.12.0000.0001.patch bytes=" + patchBytes,
      "updater next-started program=orvynboot.exe",
      "boot check-begin ",
      "boot check-end result=1 current=1",
      "boot launcher-started file=orvynlauncher.exe",
  };
  EXPECT_EQ(steps, expected);
}

}  // namespace
}  // namespace orvyn::boot::testing
