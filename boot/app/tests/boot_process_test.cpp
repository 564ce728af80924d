// The boot program as the player starts it, on the screen, against the local publisher: its
// window while it checks and downloads, the boxes it ends with, and the start chain through the
// updater to the launcher.
#include <optional>
#include <string>
#include <vector>

#include "boot/app/tests/boot_run.h"
#include "boot/core/boot_codes.h"
#include "platform/core/wide_text.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

namespace orvyn::boot::testing {
namespace {

TEST_F(BootProgram, NothingToPatchShowsTheWindowAndStartsTheLauncher) {
  UpdaterProcess& boot = StartBoot();
  // The window stays while the check runs: look at it meanwhile, however late it shows on a busy
  // machine, until the boot program has ended.
  BootWindowLook seen;
  testsupport::WaitUntil(
      [&] {
        if (std::optional<BootWindowLook> look = LookAtTheBootWindow("boot-checking.png"))
          seen = *look;
        return (seen.pixels.whiteShare > 0.5 && seen.pixels.darkPixels > 30) ||
               !boot.StaysRunningFor(0);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.pixels.whiteShare, 0.5);
  EXPECT_GT(seen.pixels.darkPixels, 30);  // the status line
  // 640 x 148 as a whole window, frame and caption included.
  if (seen.frame.has_value()) {
    EXPECT_EQ(*seen.frame, std::make_pair(640, 148));
  }

  ExpectTheLauncherStarted();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  // The first run wrote the configuration into the user folder.
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg")));
}

TEST_F(BootProgram, TheProgressPageShowsTheDownload) {
  UpdaterProcess& boot = StartStalledDownload();
  // Looked at until the page is up, however busy the machine (other tests' windows may pass over
  // it meanwhile): the download stands still at its stall, so the page stays.
  testsupport::WindowPixels seen;
  testsupport::WaitUntil(
      [&] {
        if (std::optional<BootWindowLook> look = LookAtTheBootWindow("boot-downloading.png"))
          seen = look->pixels;
        return seen.colouredPixels > 200;
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 60);       // title, file, sizes and time lines
  EXPECT_GT(seen.colouredPixels, 200);  // the bar, half full
  EXPECT_TRUE(boot.StaysRunningFor(100));
  boot.Kill();
}

// The check is answered 404.
TEST_F(BootProgram, AServerErrorShowsItsOwnRowNotTheGenericText) {
  ExpectACheckFaultShowsItsRow(tools::CheckFault::NotFound,
                               "Unable to connect to the version check server.", "[404]");
  ExpectNoLauncherStarted();
}

// The server answers its head and then nothing: the transfer gives up after 30 s of silence, 1.5 s
// at this time scale. The row is the one the time-out's code names, over the codes the HTTP
// client and the check left.
class CheckTimeOut : public BootRun {
 protected:
  CheckTimeOut() : BootRun(20) {}
};

TEST_F(CheckTimeOut, ACheckThatTimesOutShowsTheTrafficRow) {
  ExpectACheckFaultShowsItsRow(tools::CheckFault::Stall,
                               "The version check server is currently experiencing high traffic.",
                               "[10019][10009][20448]");
  ExpectNoLauncherStarted();
}

// The check answered 503 with the publisher's own code on a first run: the box lists the codes of
// that failure alone, none of the configuration that was not there yet.
TEST_F(BootProgramFast, ACheckAnswered503OnAFirstRunListsItsOwnCodesOnly) {
  ASSERT_TRUE(Publisher().SetCheckFault(tools::CheckFault::ServerException));
  EXPECT_EQ(StartBoot().Wait(RUN_BOUND_MS), 0);
  ExpectOneBoxListingOnly(ERROR_VERSION_CHECK, "[503][1234][30605]");
}

// A shortcut whose folder holds a lone surrogate half (which names no folder in any text) is
// refused with the box for a folder the program cannot use, not read as the look-alike with a
// replacement character in its place.
TEST_F(BootProgramFast, AUserFolderThatIsNoTextIsRefused) {
  Publisher();
  const std::u16string line = platform::Utf8ToUtf16(platform::JoinCommandLine({BootProgram()})) +
                              u" \"-userpath=" + platform::Utf8ToUtf16(m_sandbox.UserFolder()) +
                              char16_t(0xD800) + u"\"";
  platform::ProcessStart start = platform::StartCommandLine(platform::Utf16View(line));
  ASSERT_TRUE(start.Started()) << start.error;
  UpdaterProcess boot = UpdaterProcess::Adopt(std::move(start.process));
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);  // -1
  ExpectOneBoxListingOnly(ERROR_VERSION_CHECK_FILE_ACCESS, "[11018]");
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(m_sandbox.UserFolder() + "\xEF\xBF\xBD")));
  ExpectNoLauncherStarted();
}

// The install lies so deep that the boot program's path takes 260 bytes of UTF-8, one more than
// the updater takes for the program it starts again after an install.
class DeepBootInstall : public BootRun {
 protected:
  DeepBootInstall()
      : BootRun(FAST_TIME_SCALE, testsupport::TempFolder::PrefixForRootOf(
                                     260 - std::string("/install/boot/orvynboot.exe").size())) {}

  void SetUp() override {
    ASSERT_EQ(BootProgram().size(), 260u);
    BootRun::SetUp();
  }

  // The boot program started with the user folder, recording `timeline`, has ended.
  void RunBoot(const std::string& timeline) {
    std::optional<testsupport::ScopedEnv> timelineValue;
    timelineValue.emplace(suite::TIMELINE_VARIABLE, timeline);
    UpdaterProcess& boot = StartBoot();
    timelineValue.reset();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  }

 private:
  // The sockets of the programs' windows take short paths: their folder is not the deep one.
  testsupport::TempFolder m_runtime{"orvyn-rt"};
  testsupport::ScopedEnv m_runtimeValue{platform::kRuntimeDirectoryVariable, m_runtime.Root()};
};

// Nothing to install needs no updater: the deep install starts the launcher as any other.
TEST_F(DeepBootInstall, ACurrentBootProgramStartsTheLauncher) {
  const std::string timeline = m_sandbox.Root() + "/timeline";
  RunBoot(timeline);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  EXPECT_TRUE(TimelineHas(timeline, suite::TIMELINE_BOOT, "launcher-started"));
  ExpectTheLauncherStarted();
}

// A boot patch needs the updater, which could not start the program again: refused once the check
// has announced it, before any of it is downloaded, with the code that names the cause.
TEST_F(DeepBootInstall, ABootPatchIsRefusedBeforeItsDownloadWithItsCause) {
  PublishBootPatch("orvynboot_data.bin", 1 << 16);
  const std::string timeline = m_sandbox.Root() + "/timeline";
  RunBoot(timeline);
  ExpectOneBoxListingOnly(ERROR_VERSION_CHECK_FILE_ACCESS, "[30003][11018]");
  EXPECT_TRUE(TimelineHas(timeline, suite::TIMELINE_BOOT, "check-end"));
  EXPECT_EQ(Publisher().FileRequestCount(), 0u);
  EXPECT_FALSE(TimelineHas(timeline, suite::TIMELINE_BOOT, "download-begin"));
  EXPECT_FALSE(TimelineHas(timeline, suite::TIMELINE_BOOT, "updater-started"));
  ExpectNoLauncherStarted();
}

TEST_F(BootProgramFast, ASecondBootProgramWaitsForTheFirstThenSaysItIsRunning) {
  ExpectASecondBootProgramSaysItIsRunning();
  ExpectNoLauncherStarted();
}

// The updater installs the boot patch an earlier start listed, holding its mutex all the while
// (this process holds it as the updater would): a start meanwhile ends with 0 at once, showing
// nothing, asking the publisher nothing and leaving the list as it is. Once the list is gone the
// updater only starts the boot program again, and a list no updater works from was left by one
// that ended: either way a start goes on.
TEST_F(BootProgramFast, AStartWhileABootPatchIsInstalledEndsQuietly) {
  struct Case {
    const char* what;
    bool updaterRuns;
    bool listThere;
    bool goesOn;
  } cases[] = {
      {"installing", true, true, false},
      {"installed, about to start the boot program again", true, false, true},
      {"a list left by an updater that ended", false, true, true},
  };
  const std::string list = m_sandbox.Downloads() + "/LauncherPatchInstall.list";
  const std::string listed = std::string("orvynpatch/boot/patch/D") + PATCH_VERSION + ".patch\r\n";
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string timeline = m_sandbox.Root() + "/timeline-" + std::to_string(round++);
    const testsupport::ScopedEnv recording(suite::TIMELINE_VARIABLE, timeline);
    suite::MutexHolder updater;
    if (c.updaterRuns) {
      ASSERT_TRUE(updater.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_UPDATER_BOOT)));
    }
    fs::remove(testsupport::Utf8Path(list));
    if (c.listThere)
      UpdaterSandbox::WriteFile(list, listed);
    const size_t checks = CheckTargets().size();
    EXPECT_EQ(StartBoot().Wait(RUN_BOUND_MS), 0);
    EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
    EXPECT_EQ(TimelineHas(timeline, suite::TIMELINE_BOOT, "install-under-way"), !c.goesOn);
    EXPECT_EQ(TimelineHas(timeline, suite::TIMELINE_BOOT, "launcher-started"), c.goesOn);
    EXPECT_EQ(CheckTargets().size(), checks + (c.goesOn ? 1u : 0u));
    if (c.listThere) {
      EXPECT_EQ(UpdaterSandbox::ReadFile(list), listed);
    }
  }
}

TEST_F(BootProgramFast, AMissingLauncherAsksForAReinstallAndEnds) {
  ExpectAMissingLauncherAsksForAReinstall();
}

TEST_F(BootProgramFast, ADamagedUpdaterIsSaidSoWithWhatToDo) {
  ExpectADamagedUpdaterIsSaidSo([&] {
    EXPECT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS));
    ExpectNoLauncherStarted();
  });
}

TEST_F(BootProgramFast, AnUpdaterThatEndsAfterItsOwnBoxIsLeftAtIt) {
  ExpectAnUpdaterThatEndsAfterItsOwnBoxIsLeftAtIt([&] { return WaitUntilAllEnded(RUN_BOUND_MS); });
  ExpectNoLauncherStarted();
}

TEST_F(StartChain, ABootPatchIsInstalledByTheUpdaterAndTheBootProgramThenStartsTheLauncher) {
  const std::string patch = PublishBootPatch("orvynboot_data.bin", 1 << 20);
  const std::string timeline = m_sandbox.Root() + "/timeline";
  std::vector<std::string> launcherSteps;
  ASSERT_NO_FATAL_FAILURE(RunTheChainToTheLauncher(
      timeline, {"-issteam", "-userpath=" + UserPathArgument() + "/"}, launcherSteps));

  ExpectTheBootPatchInstalled();

  // The steps in the order the programs took them, each from its own clock, and then the
  // launcher's own.
  std::vector<std::string> expected = BootPatchChainSteps(
      std::to_string(fs::file_size(testsupport::Utf8Path(DataFolder() + "/" + patch))));
  expected.insert(expected.end(), launcherSteps.begin(), launcherSteps.end());
  EXPECT_EQ(ChainSteps(timeline), expected);
}

// A player's shortcut names the user folder as its owner sees it, whatever the system's code page
// can spell. The boot program reads it whole, works in it and hands it on in a form the later
// programs read in the code page (its short form where the code page cannot spell it).
TEST_F(StartChain, TheUserFolderIsTheOneTheShortcutNamesInAnyScript) {
  std::vector<std::string> launcherSteps;
  RunTheChainToTheLauncher(m_sandbox.Root() + "/timeline",
                           {"-userpath=" + m_sandbox.UserFolder() + "/"}, launcherSteps);
}

}  // namespace
}  // namespace orvyn::boot::testing
