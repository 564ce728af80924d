// The boot program as the player starts it, under a display, against the local publisher: the
// start chain through the updater to the launcher, the boxes it shows, and its window.
#include <csignal>

#include "boot/app/tests/boot_run.h"
#include "suite/starttoken/start_token.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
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
        seen = LookAtTheWindow("boot-checking.png");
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
  const std::string patch = PublishBootPatch("orvynboot_data.bin", 4 << 20);
  // The patch file stops coming halfway, so the page can be looked at.
  ASSERT_TRUE(Publisher().SetDownloadFault(patch, tools::DownloadFault::Stall, 2 << 20));
  UpdaterProcess& boot = StartBoot();
  // Looked at until the page is up, however busy the machine (other tests' windows may pass over
  // it meanwhile): the download stands still at its stall, so the page stays.
  WindowPixels seen;
  testsupport::WaitUntil(
      [&] {
        seen = LookAtTheWindow("boot-downloading.png");
        return seen.barPixels > 200;
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 60);  // title, file, sizes and time lines
  EXPECT_GT(seen.barPixels, 200);  // the bar, half full
  EXPECT_TRUE(boot.StaysRunningFor(100));
  boot.Kill();
}

TEST_F(BootProgram, AServerErrorShowsItsOwnRowNotTheGenericText) {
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
  EXPECT_FALSE(fs::exists(LauncherRecord()));
}

class BootProgramFast : public BootRun {
 protected:
  BootProgramFast() : BootRun(20) {}
};

TEST_F(BootProgramFast, ASecondBootProgramWaitsForTheFirstThenSaysItIsRunning) {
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
  fs::remove(LauncherProgram());
  UpdaterProcess& boot = StartBoot();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].textId, 11028);
  EXPECT_EQ(boxes[1].textId, 11018);
  // Each box lists its own failure only.
  EXPECT_EQ(boxes[1].text.find("11028"), std::string::npos) << boxes[1].text;
}

// An installed updater that is empty or cut (what a rewrite in place left when it was killed)
// cannot run: the boot program says so, with what to do, rather than ending with nothing shown.
TEST_F(BootProgramFast, ADamagedUpdaterIsSaidSoWithWhatToDo) {
  const std::string updater = m_sandbox.BootFolder() + "/orvynupdater.exe";
  // Cut in its first segments: the program starts and cannot go on.
  for (const uintmax_t size : {uintmax_t{0}, uintmax_t{65536}}) {
    SCOPED_TRACE(size);
    fs::remove(updater);
    fs::copy_file(ORVYNUPDATER_PATH, updater);
    fs::resize_file(updater, size);
    std::filesystem::remove(m_sandbox.BoxLogPath());
    PublishBootPatch("orvynboot_data.bin", 1 << 16);
    UpdaterProcess& boot = StartBoot();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
    EXPECT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS));
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, 11041);
    EXPECT_EQ(boxes[0].caption, "ORVYN Boot Error");
    EXPECT_NE(boxes[0].text.find("Please reinstall the latest version of HALCYON."),
              std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("[11035]"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(fs::exists(LauncherRecord()));
  }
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
    for (const suite::TimelineEvent& entry : suite::ReadTimeline(timeline)) {
      if (entry.program == suite::TIMELINE_BOOT && entry.event == event)
        return true;
    }
    return false;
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
  const auto launcherStarted = [&] {
    for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline)) {
      if (event.program == suite::TIMELINE_LAUNCHER && event.event == "start")
        return true;
    }
    return false;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RUN_BOUND_MS);
  while (!launcherStarted() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(launcherStarted());
  // Boot programs and updater have ended; the launcher would go on to its window.
  EXPECT_TRUE(WaitUntilAllEnded(RUN_BOUND_MS, RealLauncher()));
  StopStrays();
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());

  // The updater installed the patch into the boot folder and wrote the boot version.
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.BootFolder() + "/orvynboot.ver"), PATCH_VERSION);
  EXPECT_EQ(fs::file_size(m_sandbox.BootFolder() + "/orvynboot_data.bin"), 1u << 20);
  // Patch and list are gone; the updater copy stays for the next time.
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
    const bool shown = event.program == suite::TIMELINE_LAUNCHER
                           ? event.event == "start"
                           : event.event != "started" && event.event != "window-shown" &&
                                 event.event != "install-begin" && event.event != "download-begin";
    if (shown)
      steps.push_back(event.program + " " + event.event + " " + event.details);
  }
  // ... and then the real launcher's start.
  std::vector<std::string> expected =
      BootPatchChainSteps(std::to_string(fs::file_size(DataFolder() + "/" + patch)));
  expected.push_back("launcher start ");
  EXPECT_EQ(steps, expected);
}

}  // namespace
}  // namespace orvyn::boot::testing
