// The boot program under an X display of its own: the restarts from the updater while the display
// server restarts, a display that answers late or is not named at all; and a relative user folder
// through the whole chain, which only the Linux launcher's stand-in records.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "boot/app/tests/boot_run.h"
#include "boot/app/tests/boot_run_posix.h"
#include "boot/core/boot_codes.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"
#include "updater/harness/caller_window.h"

namespace orvyn::boot::testing {
namespace {

// An X server of the test's own that no other program uses, under its default setting: it
// restarts whenever its last client leaves, as a display server with no desktop session does.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    m_number = 90 + ::getpid() % 800;
    while (fs::exists(SocketPath()) || fs::exists(LockPath()))
      ++m_number;
  }
  ~PrivateDisplay() {
    Release();
    if (!m_server)
      return;
    // Asked to end, the server takes its lock and socket with it; killed, it would leave them.
    ::kill(m_server->Id(), SIGTERM);
    m_server->Wait(RUN_BOUND_MS);
    m_server->Kill();
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  std::string Name() const { return ":" + std::to_string(m_number); }
  std::string LockPath() const { return "/tmp/.X" + std::to_string(m_number) + "-lock"; }
  std::string SocketPath() const { return "/tmp/.X11-unix/X" + std::to_string(m_number); }

  // True once the server listens.
  bool Start() {
    m_server = UpdaterProcess::StartWithArguments(
        {"Xvfb", Name(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    return testsupport::WaitUntil([&] { return fs::exists(SocketPath()); },
                                  std::chrono::milliseconds(RUN_BOUND_MS),
                                  std::chrono::milliseconds(10));
  }
  // Keeps a connection of the test's own open, so that the server does not restart under a
  // program that starts meanwhile; true once it is open, after any restart under way.
  bool Hold() {
    return testsupport::WaitUntil(
        [&] {
          Release();
          m_held = xcb_connect(Name().c_str(), nullptr);
          return xcb_connection_has_error(m_held) == 0;
        },
        std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(10));
  }
  void Release() {
    if (m_held != nullptr)
      xcb_disconnect(m_held);
    m_held = nullptr;
  }

  // True once the server has ended.
  bool Stop() {
    ::kill(m_server->Id(), SIGTERM);
    const bool ended = m_server->Wait(RUN_BOUND_MS).has_value();
    m_server.reset();
    return ended;
  }

 private:
  int m_number = 0;
  std::optional<UpdaterProcess> m_server;
  xcb_connection_t* m_held = nullptr;
};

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
    fs::remove(LauncherRecord(m_sandbox));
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
    ASSERT_TRUE(WaitForLauncher(m_sandbox, RUN_BOUND_MS).has_value());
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
  ASSERT_TRUE(WaitForLauncher(m_sandbox, RUN_BOUND_MS).has_value());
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

// A first run whose user folder lies on a volume without room for the boot patch (a small file
// system of the boot program's own, mounted in a mount namespace made for it alone): the box names
// that volume and lists the code of its own failure alone.
TEST_F(BootProgramFast, NoRoomForTheDownloadOnAFirstRunListsItsOwnCodeOnly) {
  PublishBootPatch("orvynboot_data.bin", 1 << 10);
  Publisher();
  const std::string user = m_sandbox.UserFolder();
  fs::create_directories(testsupport::Utf8Path(user));
  m_runs.push_back(UpdaterProcess::StartWithArguments(
      {"unshare", "-rm", "sh", "-c",
       "mount -t tmpfs -o size=1m tmpfs \"$1\" && shift && exec \"$@\"", "sh", user, BootProgram(),
       "-userpath=" + UserPathArgument() + "/"}));
  EXPECT_EQ(m_runs.back().Wait(RUN_BOUND_MS), 0);
  ExpectOneBoxListingOnly(ERROR_DOWNLOAD_SPACE, "[11031]");
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].text.find("space on the " + user + " drive."), std::string::npos)
      << boxes[0].text;
  ExpectNoLauncherStarted();
}

// The player's shortcut names the user folder relative to the folder it starts in: every program
// after the boot program (the updater, the boot program it starts again, the launcher and through
// it the game, which takes only a full path) gets the full path of that folder.
TEST_F(StartChain, ARelativeUserFolderReachesEveryLaterProgramAsAFullPath) {
  PublishBootPatch("orvynboot_data.bin", 1 << 20);
  UpdaterProcess& boot = StartBootFrom(m_sandbox.Root(), {"-userpath=user"});
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);

  const auto record = WaitForLauncher(m_sandbox, RUN_BOUND_MS);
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
