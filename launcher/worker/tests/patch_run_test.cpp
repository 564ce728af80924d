/*
 * Takes the worker through whole runs of RunVersionCheckAndPatch against fakes and checks the
 * state it returns, the messages, the page calls and the boxes. A run goes from the page's
 * questions through the game's version files and the server's check to the patches; a patch is
 * downloaded, put into the install list and handed to the updater, whose report the worker awaits.
 * Callbacks of the fakes act for the updater, the page or the player in the middle of a run. Tests
 * that loop over cases either build a worker with fresh fakes or reset the shared ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "foundation/args/encoded_arguments.h"
#include "foundation/errors/error_code_stack.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/worker/tests/worker_fakes.h"
#include "launcher/worker/worker_codes.h"
#include "patch/client/patch_client_errors.h"
#include "platform/fs/faulty_file_system.h"
#include "suite/messaging/mailbox.h"
#include "suite/startup/user_path_argument.h"
#include "testsupport/utf8_path.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

using testing::Entry;
using testing::LAUNCHER_WINDOW;
using testing::UPDATER_WINDOW;

class PatchRunTest : public testing::WorkerFixture {
 protected:
  PatchRunTest() {
    // The updater installs each patch as soon as it is asked (its type-16 report wakes the
    // worker) and answers version writes through the mailbox.
    m_peers.onSend = [this](const testing::PeerSend& send) {
      // The signal stands for the report of a finished install; without it the worker would go on
      // waiting after its request. The version answer is read when the write is sent, so a test
      // can still change versionWriteAnswer after the fixture is built.
      if (send.type == updater::UPDATER_LINK_GAME_VERSION)
        m_worker->Signal();
      if (send.type == updater::UPDATER_LINK_WRITE_VERSION)
        suite::Mailbox::Instance().Push(suite::Mailbox::SLOT_VERSION_WRITE_RESULT,
                                        versionWriteAnswer);
    };
  }

  // Sets up one patch of 3 MiB that arrives in three polls of 1, 2 and 3 MiB; status 3 means in
  // progress and 5 finished. The updater's window is already there, so no updater has to be
  // started: a test about starting one must take the window away after this call. List and polls
  // are replaced, not extended, which lets a loop call it for each case.
  void OnePatch(
      const std::string& url = "https://patch.example/game/4e9a232b/D2020.02.02.0000.0000.patch",
      const std::string& version = "2020.02.02.0000.0000") {
    m_patchClient.result.patchList = {Entry(url, version, 3 * 1048576)};
    m_patchClient.polls = {{3, 1048576}, {3, 2 * 1048576}, {5, 3 * 1048576}};
    m_peers.updaterWindow = UPDATER_WINDOW;
  }

  std::vector<int32_t> BoxIds() const {
    std::vector<int32_t> ids;
    for (const auto& box : m_messenger.Boxes())
      ids.push_back(box.textId);
    return ids;
  }

  // Pushed as the result of a version write: 0 lets the run go on, while
  // ERR_VERSION_WRITE_REQUEST_FAILED ends it with that code in the box.
  int32_t versionWriteAnswer = 0;
};

TEST_F(PatchRunTest, ResultsOfTheVersionCheck) {
  // A result of 2 is told apart by the server's code: 401 ends without a box, 410 leads to
  // WORKER_RESTART_BOOT, and the other code tried shows the same box as 410 but returns to the
  // start page. For the results 7 and 5 no server code is set, and the box has one launcher code
  // alone.
  const struct {
    const char* name;
    int32_t checkResult;
    std::vector<int> serverCodes;
    int32_t box;  // 0: none
    std::vector<int> boxCodes;
    LauncherWorkerState next;
  } cases[] = {
      {"401: sign in again", 2, {401}, 0, {}, WORKER_SHOW_START_PAGE},
      {"410: boot programs out of date",
       2,
       {410},
       11002,
       {410, ERR_LAUNCHER_VERSION_CHECK_FAILED},
       WORKER_RESTART_BOOT},
      {"other failure",
       2,
       {patch::ERR_GAME_CHECK_FAILED},
       11002,
       {patch::ERR_GAME_CHECK_FAILED, ERR_LAUNCHER_VERSION_CHECK_FAILED},
       WORKER_SHOW_START_PAGE},
      {"server unreachable", 7, {}, 11007, {ERR_LAUNCHER_VERSION_SERVER}, WORKER_SHOW_START_PAGE},
      {"anything else", 5, {}, 11002, {ERR_LAUNCHER_VERSION_CHECK_RESULT}, WORKER_SHOW_START_PAGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeMessenger messenger;
    testing::FakePatchClient client;
    client.checkResult = c.checkResult;
    client.checkCodes = c.serverCodes;
    // Set before each case so that the 401 case can show it cleared: signing in again takes the
    // completed startup back.
    m_context.SetBootValue(foundation::BOOT_KEY_STARTUP_COMPLETED, 1);
    LauncherWorker worker({messenger, m_page, m_boxes, m_peers, m_processes, client, m_priority,
                           m_clock, m_clock, m_context, m_links, m_estimator});
    worker.SetLauncherWindow(LAUNCHER_WINDOW);
    EXPECT_EQ(worker.RunVersionCheckAndPatch(), c.next);
    const auto boxes = messenger.Boxes();
    if (c.box == 0) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(m_context.BootValue(foundation::BOOT_KEY_STARTUP_COMPLETED), 0u);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].textId, c.box);
      EXPECT_EQ(boxes[0].captionId, 407);
      EXPECT_EQ(boxes[0].codes, c.boxCodes);
    }
    // The stack is shared beyond this worker, so codes left on it could turn up in a later box.
    EXPECT_TRUE(foundation::ErrorCodeStack::IsEmpty());
    EXPECT_EQ(m_peers.findCalls, 0) << "no updater before the check succeeded";
  }
}

TEST_F(PatchRunTest, AnUpToDateGameOnlyTellsThePage) {
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  const auto sent = m_messenger.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message, WM_LAUNCHER_WAIT_PLAY);
  ASSERT_EQ(m_page.Calls().size(), 1u);
  EXPECT_EQ(m_page.Calls()[0],
            u"start:{versionChecking:'Checking HALCYON.',zul_sessid:'',maxex:0,product:0,"
            u"characreation:0,exregskip:0,ID:1}");
  EXPECT_EQ(m_peers.findCalls, 0);
  EXPECT_EQ(m_patchClient.checkedBootVersion, "2020.01.01.0000.0000");
}

// Play pressed as soon as the page offers it may come while the run is still ending (a busy
// machine): the game starts once it has ended. A press before the page offered Play (a download
// runs) starts nothing, then or later.
TEST_F(PatchRunTest, PlayPressedAsTheRunEndsStartsTheGameAndNeverBefore) {
  const struct {
    uint32_t pressedAt;
    LauncherWorkerState next;
  } cases[] = {{WM_LAUNCHER_WAIT_PLAY, WORKER_START_GAME},
               {WM_LAUNCHER_START_DOWNLOAD, WORKER_IDLE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressedAt);
    OnePatch();
    // The press is made from inside the worker's own send, which fixes the moment in the run
    // exactly. RequestPlay returns false both times, as the worker is busy; what differs is that
    // the press at WM_LAUNCHER_WAIT_PLAY is remembered and becomes the next state.
    m_messenger.onSend = [&](const testing::SentMessage& sent) {
      if (sent.message == c.pressedAt) {
        EXPECT_FALSE(m_worker->RequestPlay());
      }
    };
    ASSERT_TRUE(m_worker->SetState(WORKER_CHECK_AND_PATCH));
    EXPECT_TRUE(m_worker->RunOneStep());
    EXPECT_EQ(m_worker->GetState(), c.next);
    // The callback refers to this case, so it must not outlive the pass.
    m_messenger.onSend = nullptr;
    if (c.next == WORKER_START_GAME)
      LauncherWorkerTestAccess::SetState(*m_worker, WORKER_IDLE);
  }
}

TEST_F(PatchRunTest, TheStartObjectEscapesTheSessionId) {
  // The object is script text with single-quoted strings: an apostrophe left as it is would end
  // the string early, and a line break is turned into a break tag.
  m_worker->SetSessionId(u"a'b\nc");
  m_worker->SetMaxExpansion(2);
  m_worker->RunVersionCheckAndPatch();
  EXPECT_EQ(m_page.Calls()[0],
            u"start:{versionChecking:'Checking HALCYON.',zul_sessid:'a\\'b<br/>c',maxex:2,"
            u"product:0,characreation:0,exregskip:0,ID:1}");
}

TEST_F(PatchRunTest, APatchIsDownloadedListedAndHandedToTheUpdater) {
  OnePatch();
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  EXPECT_TRUE(BoxIds().empty());

  // The page saw the download start, progress, the install start and the play button.
  const auto starts = m_messenger.OfType(WM_LAUNCHER_START_DOWNLOAD);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].object, u"{version:\"Downloading orvyn - 2020.02.02.0000.0000\",ID:2}");
  const auto progress = m_messenger.OfType(WM_LAUNCHER_DOWNLOAD_PROGRESS);
  ASSERT_EQ(progress.size(), 3u);
  // The sizes are in MiB, so 3 * 1048576 reads 3.00MB. The whole download is 50 % of the run, as
  // the install makes up the other half.
  EXPECT_NE(progress[2].object.find(u"downloadsize:\"3.00MB/3.00MB\""), std::u16string::npos);
  EXPECT_NE(progress[2].object.find(u"progress: 50.00}"), std::u16string::npos);
  EXPECT_EQ(m_messenger.OfType(WM_LAUNCHER_GAME_NOTICE_A_PROGRESS).size(), 3u);
  const auto installs = m_messenger.OfType(WM_LAUNCHER_START_INSTALL_INFO);
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].object, u"{version:\"Updating orvyn - 2020.02.02.0000.0000\",ID:3}");
  EXPECT_EQ(m_messenger.OfType(WM_LAUNCHER_GAME_NOTICE_B)[0].progress, -1.0f);
  EXPECT_EQ(m_messenger.Sent().back().message, WM_LAUNCHER_WAIT_PLAY);

  // The updater got the install request, then the stop.
  ASSERT_EQ(m_peers.Types(), (std::vector<uint64_t>{10, 9}));
  const auto request = updater::GameVersionRecord::Decode(m_peers.sends[0].record);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->version, "2020.02.02.0000.0000");
  EXPECT_EQ(m_peers.sends[0].target, UPDATER_WINDOW);
  EXPECT_EQ(m_peers.sends[0].wParam, LAUNCHER_WINDOW);

  // One line for the patch, in quoted fields: its version, the version file it belongs to, and the
  // downloaded file. The game's own patch names orvyngame.ver; an expansion's names its own file,
  // as the next test shows.
  EXPECT_EQ(m_root.Read("user/downloads/GamePatchInstall.list"),
            "patch_list_version=2\n\"ver_name=2020.02.02.0000.0000\" \"ver_file=" +
                (m_root / "game/orvyngame.ver") +
                "\" \"patch_file=/dl/orvynpatch/game/patch/2020.02.02.0000.0000.patch\"\n");
  EXPECT_EQ(m_worker->GetCurrentPatchVersion(), "2020.02.02.0000.0000");
}

TEST_F(PatchRunTest, AnExpansionPatchWritesItsVersionFileIntoTheList) {
  // The ex3 folder in the URL makes this an expansion patch: it picks the version file
  // arcpack/ex3/ex3.ver, the title with the expansion's name and the number 3.
  OnePatch("https://patch.example/game/ex3/4e9a232b/D2021.patch", "2021.01.01.0000.0000");
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  EXPECT_NE(m_root.Read("user/downloads/GamePatchInstall.list")
                .find("\"ver_file=" + (m_root / "game/arcpack/ex3/ex3.ver") + "\""),
            std::string::npos);
  EXPECT_EQ(m_messenger.OfType(WM_LAUNCHER_START_DOWNLOAD)[0].object,
            u"{version:\"Downloading: ex3 - 2021.01.01.0000.0000\",ID:2}");
  EXPECT_EQ(m_worker->GetCurrentExpansion(), 3);
}

TEST_F(PatchRunTest, AnExpansionNumberOutOfRangeFailsTheList) {
  // The number is taken from the URL, and 300 is beyond the range accepted. The box carries the
  // URL as its detail, and not even the stop (9) reaches the updater.
  OnePatch("https://patch.example/game/ex300/4e9a232b/D2021.patch", "2021.01.01.0000.0000");
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_EXIT_REQUESTED);
  const auto boxes = m_messenger.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11020);
  EXPECT_EQ(boxes[0].codes, std::vector<int>{ERR_LAUNCHER_PATCH_EXPANSION});
  EXPECT_EQ(boxes[0].detail, "https://patch.example/game/ex300/4e9a232b/D2021.patch");
  EXPECT_EQ(m_peers.Types(), std::vector<uint64_t>{}) << "nothing handed to the updater";
}

TEST_F(PatchRunTest, TheListHoldsOnlyTheLatestPatch) {
  // The list is written anew for each patch and handed over before it is written again: two
  // requests (10), then one stop (9) after the last, and just the second version left in the file.
  m_patchClient.result.patchList = {Entry("https://p.example/game/a/D1.patch", "2020.02.02", 100),
                                    Entry("https://p.example/game/a/D2.patch", "2020.03.03", 100)};
  m_peers.updaterWindow = UPDATER_WINDOW;
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  const std::string list = m_root.Read("user/downloads/GamePatchInstall.list");
  EXPECT_EQ(list.find("2020.02.02"), std::string::npos);
  EXPECT_NE(list.find("\"ver_name=2020.03.03\""), std::string::npos);
  EXPECT_EQ(m_peers.Types(), (std::vector<uint64_t>{10, 10, 9}));
}

TEST_F(PatchRunTest, FailuresOfADownload) {
  // A start result of 1 means the download began. The last poll then decides: 2 has failed, 6 was
  // cancelled, 5 finished. A failure shows a box and asks for the exit, while a cancel or a stop
  // restarts without one.
  const struct {
    const char* name;
    int32_t start;
    int32_t lastPoll;
    bool stopDuringDownload;
    int32_t box;
    std::vector<int> codes;
    LauncherWorkerState next;
  } cases[] = {
      {"not started", 2, 5, false, 11004, {ERR_LAUNCHER_DOWNLOAD_START}, WORKER_EXIT_REQUESTED},
      {"failed", 1, 2, false, 11004, {ERR_LAUNCHER_DOWNLOAD_FAILED}, WORKER_EXIT_REQUESTED},
      {"cancelled", 1, 6, false, 0, {}, WORKER_RESTART},
      {"finished after a stop", 1, 5, true, 0, {}, WORKER_RESTART},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeMessenger messenger;
    testing::FakePatchClient client;
    client.result.patchList = {Entry("https://p.example/game/a/D1.patch", "2020.02.02", 100)};
    client.startResult = c.start;
    client.polls = {{3, 50}, {c.lastPoll, 100}};
    testing::FakePeers peers;
    peers.updaterWindow = UPDATER_WINDOW;
    LauncherWorker worker({messenger, m_page, m_boxes, peers, m_processes, client, m_priority,
                           m_clock, m_clock, m_context, m_links, m_estimator});
    if (c.stopDuringDownload) {
      // The first poll's report triggers the stop, and the second poll still says finished: the
      // stop must win, so that no install begins for a download that was called off.
      messenger.onSend = [&worker](const testing::SentMessage& sent) {
        if (sent.message == WM_LAUNCHER_DOWNLOAD_PROGRESS)
          worker.StopDownload(false);
      };
    }
    EXPECT_EQ(worker.RunVersionCheckAndPatch(), c.next);
    const auto boxes = messenger.Boxes();
    ASSERT_EQ(boxes.size(), c.box == 0 ? 0u : 1u);
    if (c.box != 0) {
      EXPECT_EQ(boxes[0].textId, c.box);
      EXPECT_EQ(boxes[0].codes, c.codes);
    }
    EXPECT_TRUE(messenger.OfType(WM_LAUNCHER_START_INSTALL_INFO).empty());
  }
}

TEST_F(PatchRunTest, AStoppedInstallReturnsToTheStartPage) {
  OnePatch();
  // Replaces the fixture's answer: the updater reports a cancel instead of a finished install. The
  // worker then sends no stop (9), so the request (10) stays the sole message.
  m_peers.onSend = [this](const testing::PeerSend& send) {
    if (send.type == updater::UPDATER_LINK_GAME_VERSION)
      m_worker->SignalStop();  // the updater reported its cancel
  };
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_RESTART);
  EXPECT_EQ(m_peers.Types(), std::vector<uint64_t>{10});
}

TEST_F(PatchRunTest, AnInstallRequestThatReachesNoUpdaterEndsTheRunWithItsBox) {
  const struct {
    const char* name;
    bool sendFails;
    bool registered;         // the updater announced itself: the window's liveness rule watches it
    std::vector<int> codes;  // of the box; none: the run waits until the launcher ends
  } cases[] = {
      {"the request reaches no window", true, false, {ERR_LAUNCHER_UPDATER_WINDOW}},
      {"an updater that never announced itself stays silent",
       false,
       false,
       {ERR_LAUNCHER_UPDATER_SILENT}},
      {"a registered updater stays silent", false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeMessenger messenger;
    testing::FakePeers peers;
    testing::FakePatchClient client;
    PeerLinkState links;
    client.result.patchList = {Entry("https://p.example/game/a/D1.patch", "2020.02.02", 100)};
    peers.updaterWindow = UPDATER_WINDOW;
    if (c.sendFails)
      peers.failingTypes = {updater::UPDATER_LINK_GAME_VERSION};
    if (c.registered)
      links.updaterWindow = UPDATER_WINDOW;
    LauncherWorker worker({messenger, m_page, m_boxes, peers, m_processes, client, m_priority,
                           m_clock, m_clock, m_context, links, m_estimator});
    worker.SetLauncherWindow(LAUNCHER_WINDOW);
    // Time runs on while the worker waits.
    std::atomic<bool> running{true};
    // Moves the fake clock 500 ms for about 2 ms of real time, some 250 times as fast, so that the
    // worker's limit on silence is reached within the real seconds waited below.
    std::thread clock([&] {
      while (running) {
        m_clock.AdvanceMs(500);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    // The run has a thread of its own because a registered updater's silence does not end it: that
    // case is given one real second to prove it is still waiting, the others up to 30 to end.
    auto run = std::async(std::launch::async, [&] { return worker.RunVersionCheckAndPatch(); });
    const bool ended =
        run.wait_for(std::chrono::seconds(c.codes.empty() ? 1 : 30)) == std::future_status::ready;
    EXPECT_EQ(ended, !c.codes.empty()) << "the worker waits for ever";
    if (!ended)
      worker.RequestExit();
    EXPECT_EQ(run.get(), c.codes.empty() ? WORKER_IDLE : WORKER_EXIT_REQUESTED);
    running = false;
    clock.join();
    const auto boxes = messenger.Boxes();
    ASSERT_EQ(boxes.size(), c.codes.empty() ? 0u : 1u);
    if (!c.codes.empty()) {
      EXPECT_EQ(boxes[0].textId, 11000);
      EXPECT_EQ(boxes[0].codes, c.codes);
    }
  }
}

TEST_F(PatchRunTest, AResumedDownloadShowsRecommencingAndThrottlesSamples) {
  OnePatch();
  m_patchClient.resumed = true;
  std::vector<int32_t> throttled;
  m_patchClient.polls = {};
  // Twelve polls, 100000 bytes further each time; just the last has status 5. All twelve are
  // reported, and the text about recommencing stands in the first nine, i from 0 to 8, and is gone
  // from the tenth report on.
  for (uint64_t i = 1; i <= 12; ++i)
    m_patchClient.polls.push_back({i < 12 ? 3 : 5, i * 100000});
  m_worker->RunVersionCheckAndPatch();
  const auto progress = m_messenger.OfType(WM_LAUNCHER_DOWNLOAD_PROGRESS);
  ASSERT_EQ(progress.size(), 12u);
  for (size_t i = 0; i < progress.size(); ++i) {
    const bool recommencing =
        progress[i].object.find(u"Recommencing version update.") != std::u16string::npos;
    EXPECT_EQ(recommencing, i < 9) << i;
  }
}

TEST_F(PatchRunTest, WithoutAnUpdaterOneIsCopiedAndStartedForTheDownloads) {
  OnePatch();
  m_peers.updaterWindow = platform::NULL_WINDOW;
  m_processes.onShellExecute = [this] { m_peers.updaterWindow = UPDATER_WINDOW; };
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  ASSERT_EQ(m_processes.shellStarts.size(), 1u);
  EXPECT_EQ(m_processes.shellStarts[0].verb, "runas");
  EXPECT_EQ(m_processes.shellStarts[0].file,
            testing::Forward(m_root / "user/downloads/orvynupdater.exe"));
  EXPECT_EQ(m_root.Read("user/downloads/orvynupdater.exe"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(m_links.updaterProcessId.load(), 4343);

  foundation::EncodedArguments arguments(m_clock);
  ASSERT_TRUE(arguments.Decode(m_processes.shellStarts[0].parameters));
  EXPECT_EQ(arguments.Get("ShowMode"), "2");
  EXPECT_EQ(arguments.Get("NextExe"), m_root / "game/orvyn.exe");
  EXPECT_EQ(arguments.Get("CallerWindow"), std::to_string(LAUNCHER_WINDOW));
  EXPECT_EQ(arguments.Get("BootVersion"), "2020.01.01.0000.0000");
  EXPECT_EQ(arguments.Get("GameVersion"), "2012.01.01.0000.0000");
  // In the ANSI code page, or the short form where the code page cannot spell the folder: the
  // same folder either way.
  const auto userPath = suite::ReadUserPathArgument(arguments.Get("UserPath"));
  ASSERT_TRUE(userPath);
  std::error_code error;
  // equivalent compares the folders themselves and not their spelling, and with the error code it
  // reports a missing path instead of throwing.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(*userPath),
                                          testsupport::Utf8Path(m_root / "user"), error))
      << arguments.Get("UserPath") << " " << error.message();
  EXPECT_EQ(arguments.Get("IsSteam"), "0");
}

// Every patch is installed by an updater that is given the game's program as the one to start
// after it, and takes that path up to 259 bytes of UTF-8. An install deeper than that is refused
// where an updater must be started for it, before anything is downloaded, with the code that names
// the cause; a game that is up to date needs no updater and goes on to Play.
TEST_F(PatchRunTest, AGamePathTooLongForTheUpdaterIsRefusedOnlyWhereAnUpdaterMustStart) {
  struct Case {
    const char* name;
    size_t pathBytes;
    bool patch;
    bool versionToWrite;  // an entitled expansion without its version file
    int32_t box;          // 0: none
    int32_t caption;
    LauncherWorkerState next;
  } const cases[] = {
      {"up to date, 260 bytes", 260, false, false, 0, 0, WORKER_IDLE},
      {"a patch, 259 bytes", 259, true, false, 0, 0, WORKER_IDLE},
      {"a patch, 260 bytes", 260, true, false, 11018, 413, WORKER_SHOW_START_PAGE},
      {"a version file to write, 259 bytes", 259, false, true, 0, 0, WORKER_IDLE},
      {"a version file to write, 260 bytes", 260, false, true, 11000, 407, WORKER_SHOW_START_PAGE},
  };
  const std::string folder = m_root / "game/";
  const std::string program = "/orvyn.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is padded to the exact length: with a folder of 40 bytes and the 10 of /orvyn.exe,
    // 260 takes 210 letters. Folder and program together must not exceed 259 bytes, or the
    // unsigned subtraction wraps round.
    const std::string path =
        folder + std::string(c.pathBytes - folder.size() - program.size(), 'x') + program;
    ASSERT_EQ(path.size(), c.pathBytes);
    m_context.Paths().gameExecutable = ToUtf16(path);
    testing::FakeMessenger messenger;
    testing::FakePeers peers;
    testing::FakePatchClient client;
    PeerLinkState links;
    if (c.patch) {
      client.result.patchList = {Entry("https://p.example/game/a/D1.patch", "2020.02.02", 100)};
      client.polls = {{5, 100}};
    }
    // No updater runs until one is started.
    m_processes.shellStarts.clear();
    m_processes.onShellExecute = [&] { peers.updaterWindow = UPDATER_WINDOW; };
    LauncherWorker worker({messenger, m_page, m_boxes, peers, m_processes, client, m_priority,
                           m_clock, m_clock, m_context, links, m_estimator});
    // Set once the worker exists, since the answer to an install request must wake this worker and
    // not the fixture's.
    peers.onSend = [&](const testing::PeerSend& send) {
      if (send.type == updater::UPDATER_LINK_GAME_VERSION)
        worker.Signal();
      if (send.type == updater::UPDATER_LINK_WRITE_VERSION)
        suite::Mailbox::Instance().Push(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, 0);
    };
    worker.SetLauncherWindow(LAUNCHER_WINDOW);
    // Product 1 with one expansion and no ex1.ver on disk: the file has to be written through the
    // updater, so an updater is needed without a patch.
    if (c.versionToWrite) {
      worker.SetProduct(1);
      worker.SetMaxExpansion(1);
    }

    EXPECT_EQ(worker.RunVersionCheckAndPatch(), c.next);
    const auto boxes = messenger.Boxes();
    if (c.box != 0) {
      // The refusal comes before anything is started or downloaded. Its code is the same for both
      // needs; the box differs, 11018 for a patch and 11000 for a version file.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].textId, c.box);
      EXPECT_EQ(boxes[0].captionId, c.caption);
      EXPECT_EQ(boxes[0].codes, std::vector<int>{ERR_LAUNCHER_GAME_PATH_TOO_LONG});
      EXPECT_TRUE(m_processes.shellStarts.empty());
      EXPECT_TRUE(messenger.OfType(WM_LAUNCHER_START_DOWNLOAD).empty());
      EXPECT_EQ(client.downloads, 0);
      continue;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(client.downloads, c.patch ? 1 : 0);
    EXPECT_EQ(messenger.Sent().back().message, WM_LAUNCHER_WAIT_PLAY);
    // Of the cases that get here, the 259-byte ones needed an updater and started it once; the
    // 260-byte one is up to date and started none.
    ASSERT_EQ(m_processes.shellStarts.size(), c.pathBytes < 260 ? 1u : 0u);
    if (!m_processes.shellStarts.empty()) {
      foundation::EncodedArguments arguments(m_clock);
      ASSERT_TRUE(arguments.Decode(m_processes.shellStarts[0].parameters));
      EXPECT_EQ(arguments.Get("NextExe"), path);
    }
  }
  // The callback refers to the last case's peers, which are gone, while m_processes lives on with
  // the fixture.
  m_processes.onShellExecute = nullptr;
}

// The system's prompt for the elevated start belongs to the window in front (the worker has none
// of its own); the plain start, when the updater went away during the downloads, to the launcher.
// Either asks the updater to show its window.
TEST_F(PatchRunTest, EachUpdaterStartNamesTheOwnerOfItsPrompt) {
  const struct {
    const char* name;
    bool upBeforeTheDownloads;
    const char* verb;
    platform::PromptOwner owner;
  } cases[] = {
      {"elevated before the downloads", false, "runas", platform::PromptOwner::Foreground()},
      {"plain after the updater went", true, "open",
       platform::PromptOwner::Window(LAUNCHER_WINDOW)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnePatch();
    m_processes.shellStarts.clear();
    m_peers.findCalls = 0;
    m_peers.updaterWindow = c.upBeforeTheDownloads ? UPDATER_WINDOW : platform::NULL_WINDOW;
    // In the second case the first search finds the updater, so no elevated start is made; from
    // the second search on it is gone until a start is recorded, and so the plain start takes
    // place.
    m_peers.onFind = [&] {
      if (m_peers.findCalls > 1 && m_processes.shellStarts.empty())
        m_peers.updaterWindow = platform::NULL_WINDOW;
    };
    m_processes.onShellExecute = [this] { m_peers.updaterWindow = UPDATER_WINDOW; };
    EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
    ASSERT_EQ(m_processes.shellStarts.size(), 1u);
    EXPECT_EQ(m_processes.shellStarts[0].verb, c.verb);
    EXPECT_EQ(m_processes.shellStarts[0].owner, c.owner);
    EXPECT_EQ(m_processes.shellStarts[0].showState, platform::SW_SHOW);
  }
}

// The system's major version picks the verb of the elevated start: the systems before 6 have no
// elevation. A system that does not say its version gets no start, and the run names why.
TEST_F(PatchRunTest, TheSystemVersionPicksTheVerbOfTheElevatedStart) {
  const struct {
    std::optional<int> major;
    const char* verb;  // nullptr: no start
  } cases[] = {{5, "open"}, {6, "runas"}, {10, "runas"}, {std::nullopt, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.major ? std::to_string(*c.major) : "no version");
    OnePatch();
    // The messenger is shared by the cases, so a box is counted against those before.
    const size_t boxesBefore = m_messenger.Boxes().size();
    m_processes.shellStarts.clear();
    m_processes.systemMajor = c.major;
    m_peers.updaterWindow = platform::NULL_WINDOW;
    m_processes.onShellExecute = [this] { m_peers.updaterWindow = UPDATER_WINDOW; };
    const LauncherWorkerState state = m_worker->RunVersionCheckAndPatch();
    if (c.verb != nullptr) {
      EXPECT_EQ(state, WORKER_IDLE);
      ASSERT_EQ(m_processes.shellStarts.size(), 1u);
      EXPECT_EQ(m_processes.shellStarts[0].verb, c.verb);
      continue;
    }
    EXPECT_EQ(state, WORKER_SHOW_START_PAGE);
    EXPECT_TRUE(m_processes.shellStarts.empty());
    const auto boxes = m_messenger.Boxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().textId, 11035);
    EXPECT_EQ(boxes.back().codes,
              (std::vector<int>{ERR_LAUNCHER_SYSTEM_VERSION, ERR_LAUNCHER_NO_UPDATER}));
  }
}

// A busy machine's updater opens its window long after the searches for it: the run waits while
// the updater runs, and gives up at once when it has ended without one, or after a minute.
struct StartingUpdater {
  const char* name;
  int windowAfterFinds;  // 0: never
  bool updaterEnded;
  LauncherWorkerState result;
  uint32_t minimumWaitMs;  // from the updater's start to the run's end
  uint32_t maximumWaitMs;
};

class UpdaterStartTest : public PatchRunTest,
                         public ::testing::WithParamInterface<StartingUpdater> {};

TEST_P(UpdaterStartTest, TheUpdaterJustStartedIsWaitedForWhileItRuns) {
  const StartingUpdater& c = GetParam();
  OnePatch();
  m_peers.updaterWindow = platform::NULL_WINDOW;
  m_processes.updaterEnded = c.updaterEnded;
  // Zero stands for not started yet, which works because the fake clock does not begin at 0.
  uint32_t started = 0;
  m_processes.onShellExecute = [&] { started = m_clock.TickCount(); };
  // The window appears only after the start and after more than windowAfterFinds searches, those
  // before the start included: with 31, once the count reaches 32.
  m_peers.onFind = [&] {
    if (c.windowAfterFinds > 0 && started != 0 && m_peers.findCalls > c.windowAfterFinds)
      m_peers.updaterWindow = UPDATER_WINDOW;
  };
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), c.result);
  const uint32_t ended = m_clock.TickCount();
  ASSERT_EQ(m_processes.shellStarts.size(), 1u);
  if (c.result == WORKER_IDLE) {
    EXPECT_TRUE(m_messenger.Boxes().empty());
    EXPECT_EQ(m_patchClient.downloads, 1);
    return;
  }
  ASSERT_EQ(BoxIds(), std::vector<int32_t>{11035});
  EXPECT_EQ(m_messenger.Boxes()[0].codes,
            (std::vector<int>{ERR_LAUNCHER_UPDATER_WINDOW, ERR_LAUNCHER_NO_UPDATER}));
  // The bounds are in fake time. An updater that ended is given up within 2500 ms; one that still
  // runs gets its full minute, with 3000 ms of leeway.
  EXPECT_GE(ended - started, c.minimumWaitMs);
  EXPECT_LE(ended - started, c.maximumWaitMs);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UpdaterStartTest,
    ::testing::Values(StartingUpdater{"AWindowAfterThirtySeconds", 31, false, WORKER_IDLE, 0, 0},
                      StartingUpdater{"AnUpdaterThatEndedWithoutAWindow", 0, true,
                                      WORKER_SHOW_START_PAGE, 0, 2500},
                      StartingUpdater{"AnUpdaterThatRunsWithoutAWindow", 0, false,
                                      WORKER_SHOW_START_PAGE, 60000, 63000}),
    [](const ::testing::TestParamInfo<StartingUpdater>& info) {
      // The name becomes part of the test's name, for which GoogleTest accepts no spaces: hence
      // the names run together.
      return std::string(info.param.name);
    });

TEST_F(PatchRunTest, AnUpdaterThatCannotBeCopiedEndsTheRunWithItsCodes) {
  OnePatch();
  m_peers.updaterWindow = platform::NULL_WINDOW;
  // The source of the copy is missing. The copy is tried again for eleven seconds of fake time,
  // then the codes lead from the system's error 2 (file not found) up to the lack of an updater,
  // and the detail names source and target.
  std::filesystem::remove(testsupport::Utf8Path(m_root / "boot/orvynupdater64.exe"));
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_SHOW_START_PAGE);
  const auto boxes = m_messenger.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11035);
  EXPECT_EQ(boxes[0].codes, (std::vector<int>{2, foundation::ERR_WIN32_ERROR,
                                              ERR_LAUNCHER_UPDATER_COPY, ERR_LAUNCHER_NO_UPDATER}));
  EXPECT_EQ(boxes[0].detail, (m_root / "boot/orvynupdater64.exe") + "," +
                                 testing::Forward(m_root / "user/downloads/orvynupdater.exe"));
  EXPECT_TRUE(m_processes.shellStarts.empty());
  // Eleven retries a second apart.
  EXPECT_GE(m_clock.TickCount() - 100000u, 11000u);
}

TEST_F(PatchRunTest, TooLittleSpaceForTheInstallAsksForItOnTheVolumesMountPoint) {
  platform::fs::FaultyFileSystem fs;
  fs.SetMountPoint("/mnt/games");
  // Declared after fs so that it ends first: the file system it put in place must not be gone
  // while still in use.
  platform::fs::ScopedFileSystem scope(fs);
  OnePatch();
  // Raises the space for the install alone, beyond what a disk has; the patch to download stays at
  // 3 MiB, so the box is the install's 11033.
  m_patchClient.result.patchList[0].spaceUnitsA = 1ull << 40;
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_EXIT_REQUESTED);
  const auto boxes = m_messenger.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11033);
  ASSERT_EQ(boxes[0].textArguments.size(), 3u);
  EXPECT_EQ(boxes[0].textArguments[1], "3");
  EXPECT_EQ(boxes[0].textArguments[2], "/mnt/games");
}

// A player who frees what a free-space box asks for is let through: the box comes with a few MiB
// more than the bare need free, or with nothing but the margin; with as many MiB free as it asks
// for, the same patch finds room for what the box was about.
struct FreeSpace {
  const char* name;
  uint64_t available;
  uint64_t patchSize;
};

class FreeSpaceBoxTest : public PatchRunTest, public ::testing::WithParamInterface<FreeSpace> {};

TEST_P(FreeSpaceBoxTest, ItAsksForTheRoomThatLetsThePatchThrough) {
  constexpr uint64_t MiB = 1048576;
  platform::fs::FaultyFileSystem fs;
  platform::fs::ScopedFileSystem scope(fs);
  const auto haveFree = [&](uint64_t available) {
    platform::fs::VolumeInfo volume;
    volume.available = volume.totalFree = available;
    volume.total = 1ull << 40;
    fs.SetVolume(volume);
  };
  const std::string url = "https://patch.example/game/4e9a232b/D2020.02.02.0000.0000.patch";

  haveFree(GetParam().available);
  testing::FakeMessenger messenger;
  testing::FakePatchClient client;
  client.result.patchList = {Entry(url, "2020.02.02.0000.0000", GetParam().patchSize)};
  m_peers.updaterWindow = UPDATER_WINDOW;
  LauncherWorker first({messenger, m_page, m_boxes, m_peers, m_processes, client, m_priority,
                        m_clock, m_clock, m_context, m_links, m_estimator});
  first.SetLauncherWindow(LAUNCHER_WINDOW);
  EXPECT_EQ(first.RunVersionCheckAndPatch(), WORKER_EXIT_REQUESTED);
  const auto boxes = messenger.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  const int32_t box = boxes[0].textId;
  ASSERT_TRUE(box == 11031 || box == 11033) << box;
  // The box's first argument is the number of MiB to have free. It has to be rounded up: a figure
  // rounded down would leave the player short after doing just what was asked.
  const uint64_t asked = std::stoull(boxes[0].textArguments.at(0));

  // Exactly the amount asked for, with the same patch and a second worker whose messenger has no
  // boxes yet. Other boxes may still come; the one already answered may not.
  haveFree(asked * MiB);
  OnePatch(url);
  m_patchClient.result.patchList[0].patchSize = GetParam().patchSize;
  m_worker->RunVersionCheckAndPatch();
  for (const auto& later : m_messenger.Boxes())
    EXPECT_NE(later.textId, box) << asked << " MB";
}

// First case: 11.79 MiB free and a patch of 8 MiB + 300 KiB, about 8.29, leave 3.5 MiB, less than
// the margin. Second: 4 MiB, the margin itself, and a patch of 100 KiB. A box that asked for 4
// there would come up again, so it must ask for more.
INSTANTIATE_TEST_SUITE_P(
    IssueValues, FreeSpaceBoxTest,
    ::testing::Values(FreeSpace{"MoreThanTheNeedButLessThanTheMargin",
                                static_cast<uint64_t>(11.79 * 1048576), 8 * 1048576 + 300 * 1024},
                      FreeSpace{"TheMarginAlone", 4 * 1048576, 100 * 1024}),
    [](const ::testing::TestParamInfo<FreeSpace>& info) { return std::string(info.param.name); });

TEST_F(PatchRunTest, VersionNamesThatAreNotPlainAreRefused) {
  // The version goes between double quotes in the install list, where a quote in it would end its
  // field and begin a second patch_file. The name is therefore refused before a download starts.
  OnePatch("https://p.example/game/a/D1.patch", "2020.02.02\" \"patch_file=/etc/passwd");
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_SHOW_START_PAGE);
  EXPECT_EQ(BoxIds(), std::vector<int32_t>{11002});
  EXPECT_EQ(m_patchClient.downloads, 0);
}

TEST_F(PatchRunTest, ServiceAgreementIsAwaitedBeforeThePatches) {
  // The fake page agrees as soon as it is asked. The question comes after the start call, and the
  // run then waits once for the page to be loaded again.
  m_page.termsAgreed = false;
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  const auto calls = m_page.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], u"agreement:1");
  EXPECT_EQ(m_page.resumeAcknowledgements.load(), 1);
  // The agreement took the place of the play call.
  EXPECT_TRUE(m_messenger.OfType(WM_LAUNCHER_WAIT_PLAY).empty());
}

TEST_F(PatchRunTest, AStopWhileTheAgreementIsOpenRestarts) {
  m_page.termsAgreed = false;
  // Without an answer of its own from the page the run stays at the question until the other
  // thread stops it.
  m_page.agreeOnRequest = false;
  m_messenger.onSend = nullptr;
  m_clock.AdvanceMs(0);
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_worker->SignalStop();
  });
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_RESTART);
  stopper.join();
}

TEST_F(PatchRunTest, NothingIsCheckedOrDownloadedWhileAnExpansionsLicenceIsOpen) {
  OnePatch("https://patch.example/game/ex1/4e9a232b/D2021.patch", "2021.01.01.0000.0000");
  m_page.expansionsAgreed = false;
  const uint32_t start = m_clock.TickCount();
  // The player answers once the worker has waited a while (its polls move the clock).
  int initsWhileOpen = -1;
  // Minus one means not read yet, so a check for 0 also shows that the player's thread took its
  // reading while the licence was open.
  int downloadsWhileOpen = -1;
  std::thread player([&] {
    // Waits for the question and then two seconds of fake time; the counts are read before the
    // answer, for the run goes on as soon as it has one.
    while (m_page.Calls().empty() || m_clock.TickCount() - start < 2000)
      std::this_thread::yield();
    initsWhileOpen = m_patchClient.inits;
    downloadsWhileOpen = m_patchClient.downloads;
    m_page.expansionsAgreed = true;
  });
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  player.join();
  EXPECT_EQ(initsWhileOpen, 0);
  EXPECT_EQ(downloadsWhileOpen, 0);
  // The answer reloaded the page: its start call waits for the new page.
  const auto calls = m_page.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], u"expansions");
  EXPECT_EQ(calls[1].rfind(u"start:", 0), 0u);
  EXPECT_EQ(m_page.resumeAcknowledgements.load(), 1);
  EXPECT_EQ(m_patchClient.downloads, 1);
}

TEST_F(PatchRunTest, AStopWhileAnExpansionsLicenceIsOpenRestarts) {
  OnePatch();
  m_page.expansionsAgreed = false;
  // Stops only after the question has reached the page, so the run has got as far as the licence.
  // No client has been set up by then, hence no inits.
  std::thread stopper([this] {
    while (m_page.Calls().empty())
      std::this_thread::yield();
    m_worker->SignalStop();
  });
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_RESTART);
  stopper.join();
  EXPECT_EQ(m_patchClient.inits, 0);
  EXPECT_EQ(m_patchClient.downloads, 0);
}

TEST_F(PatchRunTest, AQuestionIsForgottenOnlyWhenTheRunStopsWaitingForItsAnswer) {
  struct Case {
    const char* name;
    std::function<void()> open;  // makes the run ask the question
    std::u16string asked;
    std::function<void()> answer;  // null: stopped while open
  };
  // Each question is tried twice, once stopped while open and once answered. For the terms
  // agreeOnRequest is switched off too, or the fake page would answer by itself.
  const Case cases[] = {
      {"warning stopped", [&] { m_page.playable = false; }, u"warning", nullptr},
      {"warning answered", [&] { m_page.playable = false; }, u"warning",
       [&] { m_page.warningEnded = true; }},
      {"licence stopped", [&] { m_page.expansionsAgreed = false; }, u"expansions", nullptr},
      {"licence answered", [&] { m_page.expansionsAgreed = false; }, u"expansions",
       [&] { m_page.expansionsAgreed = true; }},
      {"terms stopped",
       [&] {
         m_page.termsAgreed = false;
         m_page.agreeOnRequest = false;
       },
       u"agreement:1", nullptr},
      {"terms answered",
       [&] {
         m_page.termsAgreed = false;
         m_page.agreeOnRequest = false;
       },
       u"agreement:1", [&] { m_page.termsAgreed = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // m_page is shared by the cases: back to a page that asks nothing, then open() turns on the
    // one question.
    m_page.playable = true;
    m_page.warningEnded = false;
    m_page.expansionsAgreed = true;
    m_page.termsAgreed = true;
    m_page.agreeOnRequest = true;
    c.open();
    const size_t before = m_page.Calls().size();
    std::thread player([&] {
      // The count must have grown before the last call is compared; otherwise the same question
      // from the case before would be taken for the new one.
      while (m_page.Calls().size() == before || m_page.Calls().back() != c.asked)
        std::this_thread::yield();
      if (c.answer)
        c.answer();
      else
        m_worker->SignalStop();
    });
    m_worker->RunVersionCheckAndPatch();
    player.join();
    const auto calls = m_page.Calls();
    // Counted from this case's first call on. A stop leaves one forget call; an answer leaves
    // none, since the question has been dealt with.
    const long forgotten = std::count(calls.begin() + static_cast<long>(before), calls.end(),
                                      std::u16string(u"forget"));
    EXPECT_EQ(forgotten, c.answer ? 0 : 1);
  }
}

TEST_F(PatchRunTest, ADeclinedExpansionsPatchIsNeitherDownloadedNorInstalled) {
  m_patchClient.result.patchList = {
      Entry("https://p.example/game/4e9a232b/D2020.02.02.0000.0000.patch", "2020.02.02.0000.0000",
            100),
      Entry("https://p.example/ex1/4e9a232b/D2021.01.01.0000.0000.patch", "2021.01.01.0000.0000",
            100),
      Entry("https://p.example/ex2/4e9a232b/D2021.02.02.0000.0000.patch", "2021.02.02.0000.0000",
            100)};
  m_peers.updaterWindow = UPDATER_WINDOW;
  // The expansion is read from the URL's ex1 folder, and the patch between the other two is passed
  // over without breaking their order.
  m_page.declinedExpansions = {1};
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  EXPECT_EQ(m_patchClient.downloads, 2);
  std::vector<std::string> installed;
  for (const testing::PeerSend& send : m_peers.sends) {
    if (const auto request = updater::GameVersionRecord::Decode(send.record))
      installed.push_back(request->version);
  }
  EXPECT_EQ(installed, (std::vector<std::string>{"2020.02.02.0000.0000", "2021.02.02.0000.0000"}));
  for (const auto& start : m_messenger.OfType(WM_LAUNCHER_START_DOWNLOAD))
    EXPECT_EQ(start.object.find(u"ex1"), std::u16string::npos);
}

TEST_F(PatchRunTest, AHeldPatchLeavesTheProgressTotalsAndTheSpaceNeeded) {
  struct Case {
    const char* name;
    uint64_t heldSize;
    uint64_t heldSpaceUnits;
  };
  // Were the held patch counted, the first case would start at 1.00MB/6.00MB and reach 25 % when
  // the game's 3 MiB are down; the other two would bring a box for missing space.
  const Case cases[] = {
      {"as large as the game's", 3 * 1048576, 0},
      {"larger than any disk to download", 1ull << 50, 0},
      {"larger than any disk to install", 1048576, 1ull << 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnePatch();
    m_patchClient.result.patchList.push_back(
        Entry("https://p.example/ex1/4e9a232b/D2021.01.01.0000.0000.patch", "2021.01.01.0000.0000",
              c.heldSize));
    m_patchClient.result.patchList.back().spaceUnitsA = c.heldSpaceUnits;
    m_page.declinedExpansions = {1};
    const size_t before = m_messenger.Sent().size();
    EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
    EXPECT_TRUE(BoxIds().empty());
    std::vector<std::u16string> progress;
    const auto sent = m_messenger.Sent();
    for (size_t i = before; i < sent.size(); ++i) {
      if (sent[i].message == WM_LAUNCHER_DOWNLOAD_PROGRESS ||
          sent[i].message == WM_LAUNCHER_INSTALL_PROGRESS)
        progress.push_back(sent[i].object);
    }
    // The game's patch alone is the whole run: downloaded, it is half of it.
    ASSERT_EQ(progress.size(), 4u);
    // Three reports of the download and one of the install, which starts where the download ended:
    // 50 % in both.
    EXPECT_NE(progress[0].find(u"downloadsize:\"1.00MB/3.00MB\""), std::u16string::npos)
        << std::string(progress[0].begin(), progress[0].end());
    EXPECT_NE(progress[2].find(u"progress: 50.00}"), std::u16string::npos)
        << std::string(progress[2].begin(), progress[2].end());
    EXPECT_NE(progress[3].find(u"progress: 50.00}"), std::u16string::npos)
        << std::string(progress[3].begin(), progress[3].end());
    EXPECT_EQ(m_patchClient.downloads, 1);
    m_patchClient.downloads = 0;
  }
}

TEST_F(PatchRunTest, EveryDownloadReportSpeaksTheLanguageOfTheMoment) {
  OnePatch();
  // The player switches the page to German during the download.
  m_patchClient.onPoll = [](int poll) {
    // The second poll changes the language between the first report and the last. Texts must be
    // made for each report and not kept from the start: the German one has a decimal comma and its
    // own word order.
    if (poll == 2)
      SetMessageLanguage(2);
  };
  m_worker->RunVersionCheckAndPatch();
  // The language is set outside the fixture and would outlast this test; the other tests expect 1.
  SetMessageLanguage(1);
  const auto progress = m_messenger.OfType(WM_LAUNCHER_DOWNLOAD_PROGRESS);
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0].object.rfind(u"{version:\"Downloading orvyn - 2020.02.02.0000.0000\"", 0),
            0u);
  EXPECT_EQ(progress[2].object.rfind(
                u"{version:\"orvyn wird heruntergeladen - 2020.02.02.0000.0000\"", 0),
            0u);
  EXPECT_NE(progress[2].object.find(u"downloadsize:\"3,00 MB/3,00 MB\""), std::u16string::npos);
  // A page loaded again resumes with the title of the moment.
  std::u16string resumed;
  for (const std::u16string& call : m_page.Calls()) {
    if (call.rfind(u"resume:orvyn wird heruntergeladen", 0) == 0)
      resumed = call;
  }
  EXPECT_FALSE(resumed.empty());
}

TEST_F(PatchRunTest, AnUnplayableAccountShowsTheWarningUntilItEnds) {
  m_page.playable = false;
  // Ended in advance, so the run does not wait: it shows the warning, then asks for a restart
  // before the start call and before the client is set up.
  m_page.warningEnded = true;
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_RESTART);
  EXPECT_EQ(m_page.Calls(), std::vector<std::u16string>{u"warning"});
  EXPECT_EQ(m_patchClient.inits, 0);
}

TEST_F(PatchRunTest, EntitledExpansionsWithoutVersionFilesAreWrittenThroughTheUpdater) {
  // Of two expansions ex1 has its version file and ex2 has none. For ex2 the version
  // 2012.01.01.0000.0000 is written by the updater (type 100) and handed to the client in the same
  // table, after the version read for ex1.
  m_worker->SetProduct(1);
  m_worker->SetMaxExpansion(2);
  m_root.Write("game/arcpack/ex1/ex1.ver", "2020.05.05.0000.0000");
  m_peers.updaterWindow = UPDATER_WINDOW;
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  EXPECT_EQ(m_patchClient.initVersions,
            (std::vector<std::string>{"2020.05.05.0000.0000", "2012.01.01.0000.0000"}));
  ASSERT_EQ(m_peers.Types(), std::vector<uint64_t>{100});
  const auto request = updater::VersionWriteRequest::Decode(m_peers.sends[0].record);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->expansion, 2u);
  EXPECT_EQ(request->version, "2012.01.01.0000.0000");
  EXPECT_EQ(request->folder, testing::Forward(m_root / "game"));
  EXPECT_EQ(m_patchClient.initFields.size(), 9u);
  EXPECT_EQ(m_patchClient.initFields[1], "game");
  EXPECT_EQ(m_patchClient.initFields[4], "zavidazo_vuzozov");
  EXPECT_EQ(m_patchClient.initFields[5], "2020.01.01.0000.0000");
  EXPECT_EQ(m_patchClient.initFields[6], m_root / "user/downloads");
  EXPECT_EQ(m_patchClient.initFields[7], testing::Forward(m_root / "game"));
}

TEST_F(PatchRunTest, AnExpansionBeyondTheEntitlementEndsTheTable) {
  m_worker->SetProduct(1);
  m_worker->SetMaxExpansion(1);
  m_root.Write("game/arcpack/ex1/ex1.ver", "2020.05.05.0000.0000");
  // Lies beyond the entitlement of 1 and is left out of the table although the file is there; as
  // ex1 has its file, nothing is written either.
  m_root.Write("game/arcpack/ex3/ex3.ver", "2020.07.07.0000.0000");
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  EXPECT_EQ(m_patchClient.initVersions, std::vector<std::string>{"2020.05.05.0000.0000"});
  EXPECT_TRUE(m_peers.sends.empty());
}

TEST_F(PatchRunTest, AFailedVersionWriteEndsTheCheckWithItsCode) {
  m_worker->SetProduct(1);
  m_worker->SetMaxExpansion(1);
  m_peers.updaterWindow = UPDATER_WINDOW;
  // The updater's code reaches the box unchanged, and the client is not set up with a version that
  // was never written.
  versionWriteAnswer = updater::ERR_VERSION_WRITE_REQUEST_FAILED;
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_SHOW_START_PAGE);
  const auto boxes = m_messenger.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11000);
  EXPECT_EQ(boxes[0].codes, std::vector<int>{updater::ERR_VERSION_WRITE_REQUEST_FAILED});
  EXPECT_EQ(m_patchClient.inits, 0);
}

TEST_F(PatchRunTest, AVersionWriteWithoutAnswerTimesOut) {
  m_worker->SetProduct(1);
  m_worker->SetMaxExpansion(1);
  m_peers.updaterWindow = UPDATER_WINDOW;
  // No answer at all. The worker's own waiting is what moves the clock here, so the time until it
  // gives up can be checked to the millisecond.
  m_peers.onSend = nullptr;
  const uint32_t start = m_clock.TickCount();
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_SHOW_START_PAGE);
  EXPECT_EQ(m_messenger.Boxes()[0].codes, std::vector<int>{ERR_LAUNCHER_VERSION_WRITE_TIMEOUT});
  EXPECT_EQ(m_clock.TickCount() - start, 5100u);
}

TEST_F(PatchRunTest, AnUnreadableGameVersionFailsAfterElevenRetries) {
  std::filesystem::remove(testsupport::Utf8Path(m_root / "game/orvyngame.ver"));
  const uint32_t start = m_clock.TickCount();
  EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_SHOW_START_PAGE);
  // Two boxes for one cause: the reading shows its own after eleven retries a second apart, then
  // the run ends with a general one. Just the last code of the first is compared, as what comes
  // before it belongs to the failed read.
  const auto boxes = m_messenger.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].textId, 11018);
  EXPECT_EQ(boxes[0].captionId, 413);
  EXPECT_EQ(boxes[0].codes.back(), ERR_LAUNCHER_GAME_VERSION_READ);
  EXPECT_EQ(boxes[1].textId, 11000);
  EXPECT_EQ(boxes[1].codes, std::vector<int>{ERR_LAUNCHER_GAME_VERSIONS});
  EXPECT_EQ(m_clock.TickCount() - start, 11000u);
}

}  // namespace
}  // namespace orvyn::launcher
