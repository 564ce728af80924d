// The updater as a process in game mode, driven over its link as the launcher drives it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mutex/named_mutex.h"
#include "platform/process/process.h"
#include "suite/startup/suite_mutex_table.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"
#include "updater/core/updater_codes.h"
#include "updater/harness/tests/install_hold.h"
#include "updater/harness/tests/updater_fixture.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater::harness {
namespace {

namespace fs = std::filesystem;

// Runs the updater as a real process on a sandboxed game folder and checks what it reports,
// writes, shows and returns. The usual path is Start with the fixture's keys, then WaitReady for
// the updater's window, messages to that window through m_caller, and a stop that must give exit
// code 0. Patch and list files are laid down before the start, and the environment is set before
// it too. Where a message must land in mid-install, HoldTheInstallWhile keeps the install
// standing; where the caller is lost, the reason is read back from the timeline the updater wrote.
std::string GameList(const std::string& version, const std::string& versionFile,
                     const std::string& patch) {
  // A header line, then one line of three quoted fields parted by single spaces. The 2 matters: a
  // list headed 3 is refused with ERR_UPDATER_LIST_VERSION in a test below.
  return "patch_list_version=2\n\"ver_name=" + version + "\" \"ver_file=" + versionFile +
         "\" \"patch_file=" + patch + "\"\n";
}

// Keeps the order of the log, so comparing the result checks the number and order of the boxes as
// well as their ids. No boxes gives an empty vector.
std::vector<int32_t> BoxIds(const std::vector<platform::DialogLogEntry>& boxes) {
  std::vector<int32_t> ids;
  for (const auto& box : boxes)
    ids.push_back(box.textId);
  return ids;
}

using GameMode = UpdaterRunTest;

TEST_F(GameMode, HelloComesFirstThenReadyWithTheSameWindow) {
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);
  const std::vector<CallerReport> reports = m_caller.Reports();
  // An ASSERT, because the lines below index the first two reports.
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[0].type, UPDATER_LINK_HELLO);
  EXPECT_EQ(UpdaterHelloRecord::Decode(reports[0].record)->updaterWindow, window);
  // Windows names the sender's window, the only way there to tell who sent it.
  EXPECT_EQ(reports[0].wParam, CallerWindow::KnowsSendersWithoutWindow() ? 0u : window);
  EXPECT_EQ(reports[1].type, UPDATER_LINK_READY);
  // The ready names the window in wParam on every platform, while the hello's wParam may be 0 and
  // only its record is sure to hold the handle.
  EXPECT_EQ(reports[1].wParam, window);
  EXPECT_EQ(reports[0].sender, run.Id());
  EXPECT_EQ(reports[1].sender, run.Id());
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
}

TEST_F(GameMode, AListedPatchIsInstalledReportedAndCleanedUp) {
  const std::string patch = m_sandbox.Downloads() + "/D2019.02.02.0000.0001.patch";
  // The patch carries one file of 1 << 20 = 1048576 bytes, the size looked for in the game folder
  // at the end.
  ASSERT_TRUE(WritePatch(patch, "data/a.bin", 1 << 20));
  const std::string list = m_sandbox.Downloads() + "/GamePatchInstall.list";
  const std::string versionFile = m_sandbox.GameFolder() + "/orvyngame.ver";
  ASSERT_TRUE(
      UpdaterSandbox::WriteFile(list, GameList("2019.02.02.0000.0001", versionFile, patch)));
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);

  // This message sets the install going. Its version is the same as the ver_name in the list.
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_GAME_VERSION,
                            *GameVersionRecord{"2019.02.02.0000.0001"}.Encode()));
  ASSERT_TRUE(m_caller.WaitFor(UPDATER_LINK_DONE, kReportBoundMs));
  // The install has ended by now, so a bound of 0 is enough: a progress report must already be
  // here.
  const auto progress = m_caller.WaitFor(UPDATER_LINK_PROGRESS, 0);
  ASSERT_TRUE(progress);
  // Takes the report just before the newest one, which counts on DONE being the newest. There are
  // at least two by now, since a progress report and DONE have both been seen.
  const auto last = InstallProgressRecord::Decode(m_caller.Reports().end()[-2].record);
  ASSERT_TRUE(last);  // the last pair goes out once more right before the end
  EXPECT_EQ(last->bytesDone, last->bytesTotal);
  EXPECT_EQ(m_caller.CountOf(UPDATER_LINK_ERROR), 0u);
  // Compared whole, so the file must hold the bare version with no line end after it.
  EXPECT_EQ(UpdaterSandbox::ReadFile(versionFile), "2019.02.02.0000.0001");
  EXPECT_EQ(fs::file_size(testsupport::Utf8Path(m_sandbox.GameFolder() + "/data/a.bin")), 1u << 20);
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(patch)));
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(list)));

  // Still waiting for the next command; a stop ends it normally.
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
}

TEST_F(GameMode, ACancelledInstallIsReportedAndTheUpdaterWaitsForTheNextCommand) {
  const std::string patch = m_sandbox.Downloads() + "/D2019.02.02.0000.0001.patch";
  ASSERT_TRUE(WritePatch(patch, "data/big.bin", 24 << 20));
  const std::string list = m_sandbox.Downloads() + "/GamePatchInstall.list";
  ASSERT_TRUE(UpdaterSandbox::WriteFile(
      list, GameList("2019.02.02.0000.0001", m_sandbox.GameFolder() + "/orvyngame.ver", patch)));
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);

  // The cancel comes while the install stands at its first call on the file, and the install goes
  // on only once the updater has polled it since: two progress reports later.
  bool started = false;
  // Both flags carry results out of the lambdas to be asserted after the hold. A plain bool will
  // do for `started`: the thread that runs the start is joined before the step reads it.
  bool cancelled = false;
  ASSERT_TRUE(HoldTheInstallWhile(
      run.Id(), m_sandbox.GameFolder() + "/data", "big.bin",
      [&] {
        started = m_caller
                      .Send(window, UPDATER_LINK_GAME_VERSION,
                            *GameVersionRecord{"2019.02.02.0000.0001"}.Encode())
                      .has_value();
      },
      [&] {
        // Returning early leaves `cancelled` false, so the test fails below, but the held install
        // is still let go.
        if (!started || !m_caller.Send(window, UPDATER_LINK_CANCEL))
          return;
        // Counted after the cancel was sent. With 3 reports so far the wait is for 5: the fourth
        // may already have been on its way when the cancel came, the fifth then follows a later
        // poll.
        const size_t polls = m_caller.CountOf(UPDATER_LINK_PROGRESS);
        cancelled = testsupport::WaitUntil(
            [&] { return m_caller.CountOf(UPDATER_LINK_PROGRESS) >= polls + 2; },
            std::chrono::milliseconds(kReportBoundMs));
      }));
  ASSERT_TRUE(started);
  // Tells only that the two further progress reports came. That the install took the cancel is
  // shown by the CANCELLED report awaited next.
  ASSERT_TRUE(cancelled);
  ASSERT_TRUE(m_caller.WaitFor(UPDATER_LINK_CANCELLED, kReportBoundMs));
  EXPECT_EQ(m_caller.CountOf(UPDATER_LINK_DONE), 0u);
  // A cancel leaves the patch and the list in place and writes no version file, where a finished
  // install removes both and writes it.
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(patch)));
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(list)));
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(m_sandbox.GameFolder() + "/orvyngame.ver")));
  // Unlike a failed install, which ends the process by itself, a cancelled one leaves it running.
  EXPECT_TRUE(run.StaysRunningFor(300));

  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
}

TEST_F(GameMode, AnUnreadableListIsReportedAsAnErrorAndEndsTheUpdater) {
  ASSERT_TRUE(UpdaterSandbox::WriteFile(m_sandbox.Downloads() + "/GamePatchInstall.list",
                                        "patch_list_version=3\nD2019.patch\n"));
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);
  const auto record = InstallAndWaitForTheFailure(window);
  ASSERT_TRUE(record);
  // The record holds a list of codes, so the expected one is searched for and may stand beside
  // others.
  EXPECT_NE(std::find(record->codes.begin(), record->codes.end(), ERR_UPDATER_LIST_VERSION),
            record->codes.end());
  // No stop is sent here. The exit code is 0 even after the failure, which is told by the error
  // report and the box instead.
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
  // The box of the failure was shown first, owned by the hidden window.
  EXPECT_EQ(BoxIds(m_sandbox.ShownBoxes()), std::vector<int32_t>{11006});
}

TEST_F(GameMode, VersionWritesInsideTheGameFolderOnly) {
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);
  struct Case {
    // Chooses the version file: 3 leads to arcpack/ex3/ex3.ver under the folder, 0 to
    // orvyngame.ver in the folder itself.
    uint32_t expansion;
    std::string folder;
    // The result code expected in the reply; 0 means the file was written.
    uint32_t answer;
    // The file that must hold the version when the answer is 0, and must give no text otherwise.
    std::string file;
  };
  const std::vector<Case> cases = {
      {3, m_sandbox.GameFolder(), 0, m_sandbox.GameFolder() + "/arcpack/ex3/ex3.ver"},
      {0, m_sandbox.GameFolder(), 0, m_sandbox.GameFolder() + "/orvyngame.ver"},
      {0, m_sandbox.Root() + "/elsewhere", ERR_VERSION_WRITE_REQUEST_FAILED,
       m_sandbox.Root() + "/elsewhere/orvyngame.ver"},
      // Longer than any path: refused, but answered.
      {0, m_sandbox.GameFolder() + "/" + std::string(5000, 'a'), ERR_VERSION_WRITE_REQUEST_FAILED,
       m_sandbox.GameFolder() + "/" + std::string(5000, 'a') + "/orvyngame.ver"},
  };
  for (const Case& c : cases) {
    const auto request =
        VersionWriteRequest{c.expansion, "2012.01.01.0000.0000", c.folder}.Encode();
    // Even the folder name of 5000 letters must encode, so that its refusal comes from the updater
    // and not from this side.
    ASSERT_TRUE(request);
    ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_WRITE_VERSION, *request));
    const auto reply = m_caller.WaitFor(UPDATER_LINK_WRITE_VERSION_RESULT, kReportBoundMs);
    ASSERT_TRUE(reply) << c.file;
    EXPECT_EQ(VersionWriteResult::Decode(reply->record)->resultCode, c.answer) << c.file;
    // A missing file reads as an empty string, so for a refused request this checks that nothing
    // was written there.
    EXPECT_EQ(UpdaterSandbox::ReadFile(c.file), c.answer == 0 ? "2012.01.01.0000.0000" : "")
        << c.file;
  }
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
}

// What the updater recorded about giving up on its caller ("ended", "silent"), once it has.
std::string CallerLossIn(const std::string& timeline) {
  // The first matching event decides. No such event and an event without a reason both give
  // "(none)", so a comparison with "ended" or "silent" fails in either case.
  for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline)) {
    if (event.program == "updater" && event.event == "caller-lost")
      return event.Detail("reason").value_or("(none)");
  }
  return "(none)";
}

TEST_F(GameMode, EveryHeartbeatIsAnsweredAndSilenceAfterTheLastEndsTheUpdater) {
  // Set before the start, since a process takes its environment from its parent when it is
  // started.
  const testsupport::ScopedEnv timeline(suite::TIMELINE_VARIABLE, m_sandbox.Root() + "/timeline");
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);
  // A negative, a zero and a positive request: the answer must not depend on the value.
  for (int32_t request : {-1, 0, 5}) {
    ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_HEARTBEAT, HeartbeatRecord{request}.Encode()));
    EXPECT_TRUE(m_caller.WaitFor(UPDATER_LINK_HEARTBEAT_REPLY, kReportBoundMs)) << request;
  }
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_HEARTBEAT));  // without a record
  EXPECT_TRUE(m_caller.WaitFor(UPDATER_LINK_HEARTBEAT_REPLY, kReportBoundMs));
  // Ten seconds after the last one it gives up by itself.
  m_caller.StopKeepingAlive();
  // The silence limit has to run out before the updater gives up; kReportBoundMs on top is the
  // slack for it to end.
  EXPECT_EQ(run.Wait(kUpdaterLimitMs + kReportBoundMs), 0);
  EXPECT_EQ(CallerLossIn(m_sandbox.Root() + "/timeline"), "silent");
}

// A caller that never sends a heartbeat (it died before its first one, or hangs) is given up
// within the same ten seconds, counted from the updater's start.
TEST_F(GameMode, AnUpdaterThatNeverHearsAHeartbeatEndsWithinTheSilenceLimit) {
  const testsupport::ScopedEnv timeline(suite::TIMELINE_VARIABLE, m_sandbox.Root() + "/timeline");
  UpdaterProcess run = Start(GameKeys());
  // Only the hello is waited for and nothing is sent, so the updater gets no heartbeat from this
  // test.
  ASSERT_TRUE(m_caller.WaitFor(UPDATER_LINK_HELLO, kReportBoundMs));
  EXPECT_EQ(run.Wait(kUpdaterLimitMs + kReportBoundMs), 0);
  EXPECT_EQ(CallerLossIn(m_sandbox.Root() + "/timeline"), "silent");
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
}

// The caller is another process, killed before the updater it started could learn which process
// it is, or right after the updater opened its window: either way the updater sees its caller end
// and goes at once, without waiting out the silence.
enum class CallerKill { BeforeTheUpdaterStarts, AfterTheHello };

class OrphanedUpdater : public UpdaterRunTest, public ::testing::WithParamInterface<CallerKill> {};

TEST_P(OrphanedUpdater, EndsAtOnceWhenItsCallersProcessIsGone) {
  const std::string timeline = m_sandbox.Root() + "/timeline";
  // In place before either process starts, so the caller inherits it as well; CallerLossIn looks
  // only at the updater's own events.
  const testsupport::ScopedEnv recording(suite::TIMELINE_VARIABLE, timeline);
  const std::string record = m_sandbox.Root() + "/caller";
  UpdaterProcess caller =
      UpdaterProcess::StartWithArguments({ORVYN_UPDATER_CALLER_PATH, "hold", record});
  // The caller renames its record into place, and on Windows the rename holds the file a moment
  // longer: a read then is refused and finds no text. The wait is for the text, not the name.
  UpdaterKeys keys = GameKeys();
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        // The caller's record is its window handle as text. Put into the keys, it makes that
        // process the updater's caller in place of m_caller.
        keys.callerWindow = UpdaterSandbox::ReadFile(record);
        return !keys.callerWindow.empty();
      },
      std::chrono::milliseconds(kReportBoundMs)));
  if (GetParam() == CallerKill::BeforeTheUpdaterStarts) {
    caller.Kill();
    // The caller must be gone before the updater starts, or this case could turn into the other
    // one.
    ASSERT_FALSE(caller.IsRunning());
  }
  UpdaterProcess run = Start(keys);
  if (GetParam() == CallerKill::AfterTheHello) {
    // The .hello file is the sign that the updater's hello has reached the caller; a kill before
    // it would come too early for this case.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return fs::exists(testsupport::Utf8Path(record + ".hello")); },
                               std::chrono::milliseconds(kReportBoundMs)));
    caller.Kill();
  }
  EXPECT_EQ(run.Wait(30000), 0);
  // The wait of 30 s would also pass for an updater that sat out the ten seconds of silence. The
  // reason is what tells the two apart.
  EXPECT_EQ(CallerLossIn(timeline), "ended");
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(AtEachMoment, OrphanedUpdater,
                         ::testing::Values(CallerKill::BeforeTheUpdaterStarts,
                                           CallerKill::AfterTheHello),
                         [](const ::testing::TestParamInfo<CallerKill>& info) {
                           // Names the tests by their moment, where the default would number them.
                           return info.param == CallerKill::BeforeTheUpdaterStarts
                                      ? "BeforeTheUpdaterStarts"
                                      : "AfterTheHello";
                         });

TEST_F(GameMode, FramesFromAThirdProcessAreIgnoredButItsStopIsHeard) {
  const std::string patch = m_sandbox.Downloads() + "/D2019.02.02.0000.0001.patch";
  // A valid patch with a matching list, so that a game version wrongly heeded would have something
  // to install and would show in the checks below.
  ASSERT_TRUE(WritePatch(patch, "a.bin", 4096));
  ASSERT_TRUE(UpdaterSandbox::WriteFile(
      m_sandbox.Downloads() + "/GamePatchInstall.list",
      GameList("2019.02.02.0000.0001", m_sandbox.GameFolder() + "/orvyngame.ver", patch)));
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);

  // Sends one message from a process of its own and waits for that process to end, so the message
  // is out before the checks. The record travels as hex on the command line: the bytes 0a ff
  // become "0aff".
  auto fromThird = [&](uint64_t type, const RecordBytes& record) {
    std::string hex;
    for (uint8_t byte : record) {
      // Two hex digits and the terminating zero.
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", byte);
      hex += digits;
    }
    std::vector<std::string> argv = {ORVYN_UPDATER_CALLER_PATH, "send", std::to_string(window),
                                     std::to_string(type)};
    // A message without a record, such as the stop, is sent with no third argument instead of an
    // empty one.
    if (!hex.empty())
      argv.push_back(hex);
    platform::ProcessStart third = platform::StartProcess(argv);
    return third.Started() && third.process.Wait(kReportBoundMs) == 0;
  };
  ASSERT_TRUE(fromThird(UPDATER_LINK_GAME_VERSION, *GameVersionRecord{"2019.9"}.Encode()));
  ASSERT_TRUE(fromThird(UPDATER_LINK_HEARTBEAT, HeartbeatRecord{0}.Encode()));
  // Gives a wrong reaction half a second to show before the zero counts are read.
  EXPECT_TRUE(run.StaysRunningFor(500));
  EXPECT_EQ(m_caller.CountOf(UPDATER_LINK_HEARTBEAT_REPLY), 0u);
  EXPECT_EQ(m_caller.CountOf(UPDATER_LINK_PROGRESS) + m_caller.CountOf(UPDATER_LINK_DONE), 0u);
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(patch)));

  ASSERT_TRUE(fromThird(UPDATER_LINK_STOP, {}));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
}

TEST_F(GameMode, ASecondUpdaterOfTheSameModeShowsBox403AndFails) {
  UpdaterProcess first = Start(GameKeys());
  // The first updater must be ready before the second starts, or it would be open which of them
  // finds the other.
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);
  UpdaterProcess second = Start(GameKeys());
  // Ten one-second waits for the first one.
  EXPECT_EQ(second.Wait(kUpdaterLimitMs + kReportBoundMs), 255);
  const auto boxes = m_sandbox.ShownBoxes();
  // Exactly one box, and an ASSERT because its caption and text are read next.
  ASSERT_EQ(BoxIds(boxes), std::vector<int32_t>{403});
  EXPECT_EQ(boxes[0].captionId, 412);
  EXPECT_EQ(boxes[0].text, "The HALCYON Updater/Launcher is already running.");
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  // The first updater is not disturbed by the second: it still hears the stop and ends normally.
  EXPECT_EQ(first.Wait(kReportBoundMs), 0);
}

TEST_F(GameMode, TheInstallerKeepsItOutUnlessTheInstallerIsInstalling) {
  platform::NamedMutex common;
  // Held until the test ends, so the second start below meets both mutexes. With this one alone
  // the updater ends with 0 and sends no hello.
  ASSERT_TRUE(common.Create(suite::SuiteMutexTable::Name(7)));
  EXPECT_EQ(Start(GameKeys()).Wait(kReportBoundMs), 0);
  EXPECT_EQ(m_caller.CountOf(UPDATER_LINK_HELLO), 0u);

  platform::NamedMutex installing;
  ASSERT_TRUE(installing.Create(suite::SuiteMutexTable::Name(10)));
  UpdaterProcess run = Start(GameKeys());
  ASSERT_NE(WaitReady(), platform::NULL_WINDOW);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
}

struct StartCase {
  const char* name;
  // Names of the keys left out of the arguments.
  std::vector<std::string> omit;
  std::string showMode;
  // Added to the clock the arguments are encoded with; a negative value makes them look older than
  // they are.
  int64_t clockOffsetMs;
  // The boxes expected, in the order they are shown.
  std::vector<int32_t> boxes;
  int exitCode;
};

class StartFailures : public UpdaterRunTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartFailures, ShowTheirBoxesAndEndTheUpdater) {
  const StartCase& c = GetParam();
  UpdaterKeys keys = GameKeys();
  keys.omit = c.omit;
  keys.showMode = c.showMode;
  const ScaledProcessClock clock(m_sandbox.TimeScale(), c.clockOffsetMs);
  // Started directly and not through the fixture's Start, so that the arguments are encoded with
  // the shifted clock.
  UpdaterProcess run = UpdaterProcess::Start(m_updater, EncodeUpdaterArguments(keys, clock));
  EXPECT_EQ(run.Wait(kReportBoundMs), c.exitCode);
  EXPECT_EQ(BoxIds(m_sandbox.ShownBoxes()), c.boxes);
  EXPECT_EQ(m_caller.CountOf(UPDATER_LINK_HELLO), 0u);
}

// A missing CallerWindow shows 11005 before 404, just as stale arguments do, while a missing
// BootVersion shows 404 alone. An unknown show mode ends with 255 and no box at all.
INSTANTIATE_TEST_SUITE_P(Updater, StartFailures,
                         ::testing::Values(
                             // Two minutes old: no longer fresh, so every key is absent.
                             StartCase{"Stale", {}, "2", -120000, {11005, 404}, 255},
                             StartCase{"MissingKey", {"BootVersion"}, "2", 0, {404}, 255},
                             StartCase{
                                 "NoCallerWindow", {"CallerWindow"}, "2", 0, {11005, 404}, 255},
                             StartCase{"UnknownShowMode", {}, "3", 0, {}, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvyn::updater::harness
