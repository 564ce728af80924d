// The boot program as the player starts it, under a display, against the local publisher: the
// start chain through the updater to the launcher, the boxes it shows, and its window.
#include <csignal>

#include "boot/app/tests/boot_run.h"
#include "suite/starttoken/start_token.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "updater/harness/caller_window.h"

namespace orvyn::boot::testing {
namespace {

// The launcher's record holds its path, then one encoded argument with a valid start token and
// the user folder.
void ExpectValidLauncherStart(const std::vector<std::string>& record, const std::string& boot,
                              const std::string& user, uint32_t scale) {
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0], boot + "/orvynlauncher.exe");
  // The stamp was made on the boot program's clock, which runs `scale` times faster.
  updater::harness::ScaledProcessClock clock(scale);
  foundation::EncodedArguments arguments(clock);
  ASSERT_TRUE(arguments.Decode(record[1]));
  EXPECT_TRUE(arguments.IsFresh());
  EXPECT_EQ(arguments.Get("UserPath"), user);
  const auto token = static_cast<int32_t>(foundation::ParseDecimal(arguments.Get("ExecuteArg")));
  const std::optional<std::tm> now = suite::LocalTimeNow();
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(suite::CheckStartToken(token, &*now));
}

class BootProgram : public BootRun {
 protected:
  BootProgram() : BootRun(1) {}
};

TEST_F(BootProgram, NothingToPatchShowsTheWindowAndStartsTheLauncherWithAToken) {
  UpdaterProcess& boot = StartBoot();
  // The window stays at least a second: look at it meanwhile, however late it shows on a busy
  // machine, until the boot program has ended.
  WindowPixels seen;
  testsupport::WaitUntil(
      [&] {
        seen = testsupport::LookAtTheStatusWindow("boot-checking.png");
        return seen.whiteShare > 0.5 || !boot.StaysRunningFor(0);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 30);  // the status line

  const auto record = WaitForLauncher(RUN_BOUND_MS);
  ASSERT_TRUE(record.has_value());
  ExpectValidLauncherStart(*record, m_sandbox.BootFolder(), m_sandbox.UserFolder(), m_scale);
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  // The first run wrote the configuration into the user folder.
  EXPECT_TRUE(fs::exists(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg"));
}

TEST_F(BootProgram, TheProgressPageShowsTheDownload) {
  UpdaterProcess& boot = StartStalledDownload();
  // Looked at until the page is up, however busy the machine (other tests' windows may pass over
  // it meanwhile): the download stands still at its stall, so the page stays.
  WindowPixels seen;
  testsupport::WaitUntil(
      [&] {
        seen = testsupport::LookAtTheStatusWindow("boot-downloading.png");
        return seen.colouredPixels > 200;
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 60);       // title, file, sizes and time lines
  EXPECT_GT(seen.colouredPixels, 200);  // the bar, half full
  EXPECT_TRUE(boot.StaysRunningFor(100));
  boot.Kill();
}

TEST_F(BootProgram, AServerErrorShowsItsOwnRowNotTheGenericText) {
  ExpectAServerErrorShowsItsOwnRow();
  EXPECT_FALSE(fs::exists(LauncherRecord()));
}

class BootProgramFast : public BootRun {
 protected:
  BootProgramFast() : BootRun(20) {}
};

TEST_F(BootProgramFast, ASecondBootProgramWaitsForTheFirstThenSaysItIsRunning) {
  ExpectASecondBootProgramSaysItIsRunning();
  EXPECT_FALSE(fs::exists(LauncherRecord()));
}

TEST_F(BootProgramFast, ACheckThatTimesOutShowsTheTrafficRow) {
  // The server answers its head and then nothing: the transfer gives up after 30 s of silence,
  // 2 s at this time scale.
  ASSERT_TRUE(Publisher().SetCheckFault(tools::CheckFault::Stall));
  UpdaterProcess& boot = StartBoot();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11001);
  EXPECT_EQ(boxes[0].caption, "ORVYN Boot Error");
  // The row the time-out's code names, over the codes the HTTP client and the check left.
  EXPECT_EQ(
      boxes[0].text.rfind("The version check server is currently experiencing high traffic.", 0),
      0u)
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("[10019][10009][20448]"), std::string::npos) << boxes[0].text;
  EXPECT_FALSE(fs::exists(LauncherRecord()));
}

TEST_F(BootProgramFast, AMissingLauncherAsksForAReinstallAndEnds) {
  ExpectAMissingLauncherAsksForAReinstall();
}

TEST_F(BootProgramFast, ADamagedUpdaterIsSaidSoWithWhatToDo) {
  ExpectADamagedUpdaterIsSaidSo([&] {
    EXPECT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS));
    EXPECT_FALSE(fs::exists(LauncherRecord()));
  });
}

// The updater starts the boot program again as it ends itself: whatever the ending updater still
// holds (its window, its display connection, its sockets) must never keep the boot program from
// opening its window. On a display of their own the ending updater is its last client, so the
// server restarts just as the boot program connects and drops it, as a display with no desktop
// session does. Many restarts in a row, each through to the launcher, at the real time scale: the
// updater's arguments stay fresh however slowly a busy machine starts it.
TEST_F(BootProgram, ARestartFromTheUpdaterAlwaysOpensTheWindow) {
  constexpr int ROUNDS = 25;
  PrivateDisplay display;
  ASSERT_TRUE(display.Start());
  const testsupport::ScopedEnv own("DISPLAY", display.Name());
  const std::string timeline = m_sandbox.Root() + "/timeline";
  const testsupport::ScopedEnv recording(suite::TIMELINE_VARIABLE, timeline);
  Publisher();  // nothing to patch: each boot program goes on to the launcher
  updater::harness::CallerWindow caller;  // the boot window that started the updater
  const std::string updater = m_sandbox.PlaceUpdater(ORVYNUPDATER_PATH);
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    fs::remove(LauncherRecord());
    UpdaterSandbox::WriteFile(m_sandbox.Downloads() + "/LauncherPatchInstall.list", "");
    updater::harness::UpdaterKeys keys;
    keys.showMode = "1";
    keys.nextExe = BootRun::BootProgram();
    keys.callerWindow = std::to_string(caller.Handle());
    keys.bootVersion = INSTALLED_VERSION;
    keys.userPath = m_sandbox.UserFolder();
    // The last round's boot program left the server to restart: the updater (which the boot
    // program starts on a display its own window holds) starts once that is over, and is left
    // the server's last client once its window is up.
    ASSERT_TRUE(display.Hold());
    UpdaterProcess run = UpdaterProcess::Start(
        updater, updater::harness::EncodeUpdaterArguments(keys, m_sandbox.UpdaterClock()));
    EXPECT_TRUE(caller.WaitFor(updater::UPDATER_LINK_HELLO, RUN_BOUND_MS).has_value());
    display.Release();
    const auto ended = run.Wait(RUN_BOUND_MS);
    ASSERT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS));
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_TRUE(boxes.empty()) << boxes[0].textId << ": " << boxes[0].text;
    ASSERT_EQ(ended, 0);
    ASSERT_TRUE(WaitForLauncher(RUN_BOUND_MS).has_value());
  }
  size_t windows = 0;
  for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline))
    windows += event.program == suite::TIMELINE_BOOT && event.event == "window-shown";
  EXPECT_EQ(windows, static_cast<size_t>(ROUNDS));
}

// A display that does not answer when the boot program starts (its server busy, or still coming
// up) is waited for a while: the window opens once it answers, and no box says the version check
// failed.
TEST_F(BootProgram, ADisplayThatAnswersLateIsWaitedFor) {
  PrivateDisplay display;
  const std::string timeline = m_sandbox.Root() + "/timeline";
  const testsupport::ScopedEnv recording(suite::TIMELINE_VARIABLE, timeline);
  std::optional<testsupport::ScopedEnv> late;
  late.emplace("DISPLAY", display.Name());
  UpdaterProcess& boot = StartBoot();
  late.reset();
  const auto seen = [&](const char* event) {
    return TimelineHas(timeline, suite::TIMELINE_BOOT, event);
  };
  ASSERT_TRUE(testsupport::WaitUntil([&] { return seen("display-retry"); },
                                     std::chrono::milliseconds(RUN_BOUND_MS)));
  ASSERT_TRUE(display.Start());
  ASSERT_TRUE(WaitForLauncher(RUN_BOUND_MS).has_value());
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  EXPECT_TRUE(seen("window-shown"));
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  EXPECT_TRUE(display.Stop());
  EXPECT_FALSE(fs::exists(display.LockPath()));
}

// Where no display is named there is none to wait for: the start fails at once, with box 11001.
TEST_F(BootProgramFast, WithNoDisplayNamedTheStartFailsAtOnce) {
  const std::string timeline = m_sandbox.Root() + "/timeline";
  const testsupport::ScopedEnv recording(suite::TIMELINE_VARIABLE, timeline);
  std::optional<testsupport::ScopedEnv> none;
  none.emplace("DISPLAY", nullptr);
  UpdaterProcess& boot = StartBoot();
  none.reset();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11001);
  for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline))
    EXPECT_NE(event.event, "display-retry");
}

class StartChain : public BootRun {
 protected:
  StartChain() : BootRun(10) {}
};

TEST_F(StartChain, ABootPatchIsInstalledByTheUpdaterAndTheBootProgramThenStartsTheLauncher) {
  const std::string patch = PublishBootPatch("orvynboot_data.bin", 1 << 20);
  InstallRealLauncher();
  const std::string timeline = m_sandbox.Root() + "/timeline";
  ::setenv(suite::TIMELINE_VARIABLE, timeline.c_str(), 1);
  UpdaterProcess& boot = StartBoot({"-issteam"});
  ::unsetenv(suite::TIMELINE_VARIABLE);
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);

  const auto record = WaitForLauncher(RUN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "boxes: " << m_sandbox.ShownBoxes().size();
  ExpectValidLauncherStart(*record, m_sandbox.BootFolder(), m_sandbox.UserFolder(), m_scale);
  // The real launcher marks its start only once it has taken the token.
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] { return TimelineHas(timeline, suite::TIMELINE_LAUNCHER, "start"); },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(10)));
  // Boot programs and updater have ended; the launcher would go on to its window.
  EXPECT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS, RealLauncher()));
  StopStrays();
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());

  ExpectTheBootPatchInstalled();

  // The steps in the order the programs took them, each from its own clock, and then the real
  // launcher's start.
  std::vector<std::string> expected =
      BootPatchChainSteps(std::to_string(fs::file_size(DataFolder() + "/" + patch)));
  expected.push_back("launcher start ");
  EXPECT_EQ(ChainSteps(timeline), expected);
}

// The player's shortcut names the user folder relative to the folder it starts in: every program
// after the boot program (the updater, the boot program it starts again, the launcher and through
// it the game, which takes only a full path) gets the full path of that folder.
TEST_F(StartChain, ARelativeUserFolderReachesEveryLaterProgramAsAFullPath) {
  PublishBootPatch("orvynboot_data.bin", 1 << 20);
  UpdaterProcess& boot = StartBootFrom(m_sandbox.Root(), {"-userpath=user"});
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);

  const auto record = WaitForLauncher(RUN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "boxes: " << m_sandbox.ShownBoxes().size();
  // The working folder as the system gives it, below which the relative path was taken.
  const std::string full = fs::canonical(m_sandbox.Root()).generic_string() + "/user";
  ExpectValidLauncherStart(*record, m_sandbox.BootFolder(), full, m_scale);
  EXPECT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS));
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  ExpectTheBootPatchInstalled();
  EXPECT_TRUE(fs::exists(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg"));
}

}  // namespace
}  // namespace orvyn::boot::testing
