// The launcher window's procedure on a window without a display: creation, close and destroy,
// the timers' heartbeats and liveness rules on a fake clock, and the private messages.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/clientlink/client_link_records.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/procedure/launcher_procedure.h"
#include "launcher/procedure/tests/procedure_fixture.h"
#include "launcher/window/page_message_box.h"
#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"
#include "suite/messaging/message_box_request.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using testing::CLIENT;
using testing::FakePeerSender;
using testing::FakeWorker;
using testing::LauncherProcedureTest;
using testing::StrangerMessagesTest;
using testing::UPDATER;

// The leftover updater is found by a single search during creation and asked once to quit. The
// fake clock moves only because the procedure sleeps through its seams, so the wait costs no real
// time.
TEST_F(LauncherProcedureTest, CreationStartsTheWorkerAndTheLinkAndEndsALeftoverUpdater) {
  // Set before Create, because the search for an old updater is part of creating the window.
  m_worker.updaterRunning = true;
  Create();
  EXPECT_EQ(m_workersCreated, 1);
  EXPECT_NE(CopyDataLink::Instance(), nullptr);
  EXPECT_EQ(m_worker.updaterSearches, (std::vector<bool>{false}));
  EXPECT_EQ(m_worker.updaterQuits, 1);
  EXPECT_EQ(m_clock.TickCount(), 51000u);  // a second for the old updater to go
  EXPECT_FALSE(IsClosing());
}

// A refused close must leave the launcher as it was: the window stays, the closing flag stays down
// and the worker gets no exit request.
TEST_F(LauncherProcedureTest, NoToTheExitQuestionChangesNothing) {
  Create();
  Script({"no"});
  EXPECT_EQ(Send(platform::WM_CLOSE), 1);
  EXPECT_TRUE(platform::IsWindow(m_window));
  EXPECT_FALSE(IsClosing());
  // The asking mark is raised before the box and lowered after it, also when the answer is no;
  // left up, the worker would go on believing that a question is open.
  EXPECT_EQ(m_worker.askingChanges, (std::vector<bool>{true, false}));
  EXPECT_EQ(m_worker.exitRequests, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].textId, 410);
  EXPECT_EQ(Boxes()[0].captionId, 413);
}

// One WM_CLOSE runs the whole way to the end: question, updater stop, closing flag, worker exit,
// WM_DESTROY and the quit request. The window is already gone when Send returns.
TEST_F(LauncherProcedureTest, ClosingTellsTheUpdaterBeforeTheFlagThenDestroysAndEnds) {
  Create();
  Script({"yes"});
  m_worker.activity = ACTIVITY_INSTALLING;
  m_worker.updaterRunning = true;
  // Compared as a difference, so that a quit notice given while the window was created cannot
  // spoil the count.
  const int quitsBefore = m_worker.updaterQuits;
  Send(platform::WM_CLOSE);
  // The install is stopped with ask false, because the user has already answered the exit
  // question.
  EXPECT_EQ(m_worker.stopInstalls, (std::vector<bool>{false}));
  EXPECT_EQ(m_worker.updaterQuits, quitsBefore + 1);
  EXPECT_FALSE(platform::IsWindow(m_window));
  EXPECT_TRUE(IsClosing());
  EXPECT_EQ(m_worker.exitRequests, 1);
  EXPECT_EQ(m_workersDestroyed, 1);
  EXPECT_EQ(CopyDataLink::Instance(), nullptr);
  EXPECT_TRUE(platform::IsQuitRequested());
}

// The worker's stop requests see the closing flag as it is when they are made.
class ClosingProbeWorker final : public WorkerControl {
 public:
  // Wraps the fixture's fake by reference and hands on the calls the close path depends on, so the
  // fake's records and state stay usable in the expectations while the probe is the process's
  // worker.
  explicit ClosingProbeWorker(FakeWorker& inner) : m_inner(inner) {}
  bool SetState(LauncherWorkerState s) override { return m_inner.SetState(s); }
  void RequestExit() override { m_inner.RequestExit(); }
  void Signal() override {}
  void SignalStop() override {}
  // Requests one and two leave the state alone and the third turns it to WORKER_IDLE, so a caller
  // that asks once and then merely waits would not see the download end.
  void StopDownload(bool ask) override {
    m_inner.StopDownload(ask);
    // The download winds down after a few requests.
    if (m_inner.stopDownloads.size() >= 3)
      m_inner.state = WORKER_IDLE;
  }
  // The flag is read before the call is handed on, so it shows what held when the procedure made
  // the request.
  void StopInstall(bool ask) override {
    closingAtStopInstall = IsClosing();
    m_inner.StopInstall(ask);
  }
  // Here and in the other empty bodies the call is dropped, so the fake's records of it do not
  // change while the probe is in place.
  void StopFileCheck() override {}
  bool StartCharacterCreation() override { return false; }
  bool IsGameSessionActive(bool noWait) override { return m_inner.IsGameSessionActive(noWait); }
  ClientPhase GetClientPhase() const override { return m_inner.phase; }
  void SetSessionPhase(ClientPhase p) override { m_inner.phase = p; }
  void LowerPriority() override {}
  void RestorePriority() override {}
  bool FindUpdaterWindow(bool noWait) override { return m_inner.FindUpdaterWindow(noWait); }
  void NotifyUpdaterQuit() override {
    closingAtQuit = IsClosing();
    m_inner.NotifyUpdaterQuit();
  }
  void SetUpdaterWindow(platform::WindowHandle) override {}
  LauncherWorkerState GetState() const override { return m_inner.state; }
  WorkerActivity GetActivity() const override { return m_inner.activity; }
  void SetAsking(bool a) override { m_inner.SetAsking(a); }
  bool IsStopSet() const override { return false; }
  void HandleInstallSample(const InstallSample&) override {}
  void SetRegion(int32_t) override {}
  void SetStartupFlag(bool) override {}
  void SetMaxExpansion(int32_t) override {}
  void SetProduct(uint32_t) override {}
  void SetSessionId(const std::u16string&) override {}
  void SetResume(bool) override {}

  // Both marks start as true, so a stop request that is not made at all fails the EXPECT_FALSE
  // checks instead of passing by default.
  bool closingAtStopInstall = true;
  bool closingAtQuit = true;

 private:
  // Not owned: the probe is a local of the test body and the fake belongs to the fixture, which
  // outlives it.
  FakeWorker& m_inner;
};

// The order can be seen only from inside the two calls. Once WM_CLOSE has returned the flag is
// set, and the outcome would look the same whichever came first.
TEST_F(LauncherProcedureTest, TheUpdaterIsCancelledAndStoppedWhileSendsAreStillAllowed) {
  Create();
  ClosingProbeWorker probe(m_worker);
  // The swap follows Create, because creating the window is what sets up the process's worker.
  SetWorkerControl(&probe);
  Script({"yes"});
  m_worker.activity = ACTIVITY_INSTALLING;
  m_worker.updaterRunning = true;
  Send(platform::WM_CLOSE);
  EXPECT_FALSE(probe.closingAtStopInstall);
  EXPECT_FALSE(probe.closingAtQuit);
  EXPECT_TRUE(IsClosing());
}

// With the patching activity the close goes through StopDownload instead of StopInstall, and the
// request is repeated until the worker leaves WORKER_CHECK_AND_PATCH. Here that takes three
// requests, each with ask false.
TEST_F(LauncherProcedureTest, ClosingDuringADownloadStopsItWhileTheWindowStaysResponsive) {
  Create();
  ClosingProbeWorker probe(m_worker);
  SetWorkerControl(&probe);
  Script({"yes"});
  m_worker.activity = ACTIVITY_PATCHING;
  m_worker.state = WORKER_CHECK_AND_PATCH;
  // The worker counts as ended only in WORKER_EXIT, so the idle state that follows the third stop
  // request does not yet satisfy the wait in WM_DESTROY.
  m_workerFinished = [&] { return m_worker.state == WORKER_EXIT; };
  Send(platform::WM_CLOSE);
  EXPECT_EQ(m_worker.stopDownloads, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(platform::IsWindow(m_window));
}

// No answer is scripted, as no box may open: with the worker already at its end there is nothing
// left to interrupt.
TEST_F(LauncherProcedureTest, AWorkerThatExitedClosesWithoutAQuestion) {
  Create();
  m_worker.state = WORKER_EXIT;
  Send(platform::WM_CLOSE);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(platform::IsWindow(m_window));
}

// The worker waits for the window to answer its box request while the window waits for the worker
// to end. If WM_DESTROY waited without handling messages, each would hold up the other until
// WORKER_END_WAIT_MS ran out.
TEST_F(LauncherProcedureTest, DestroyServesTheWorkersSendsWhileItWaitsForIt) {
  Create();
  // Written by the worker's thread and read by the window's thread inside the destroy wait, hence
  // atomic.
  std::atomic<bool> workerDone{false};
  m_workerFinished = [&] { return workerDone.load(); };
  Script({"ok"});
  std::thread worker([&] {
    // A worker that is inside a box request when the window goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The request lives on the worker's stack and travels by address, so the send may return only
    // after the window has finished with it.
    suite::MessageBoxRequest request(11004, 407, nullptr, nullptr, m_window, platform::MB_OK);
    m_messenger.Send(m_window, WM_LAUNCHER_ERROR_BOX_REQUEST,
                     reinterpret_cast<platform::WParam>(&request), 0);
    workerDone = true;
  });
  // This thread made the window, so the worker's request can be served only from inside this call.
  // The join comes afterwards, as joining first would leave nobody to answer the box.
  platform::DestroyWindow(m_window);
  worker.join();
  EXPECT_TRUE(workerDone.load());
  EXPECT_EQ(m_workersDestroyed, 1);
  EXPECT_EQ(Boxes().size(), 1u);
}

// Three ticks give two heartbeats: the first is sent, the second is held back because no answer
// has come, and the third goes out after the reply.
TEST_F(LauncherProcedureTest, TheUpdaterGetsAHeartbeatOnlyWithoutAnOutstandingPing) {
  Create();
  m_worker.updaterRunning = true;
  // Set directly instead of by a hello.
  m_links.updaterWindow = UPDATER;
  m_procedure.OnUpdaterTimer(m_window);
  ASSERT_EQ(m_peers.sent.size(), 1u);
  EXPECT_EQ(m_peers.sent[0].target, UPDATER);
  EXPECT_EQ(m_peers.sent[0].type, updater::UPDATER_LINK_HEARTBEAT);
  // The two priorities move together: request 0 to the updater goes with RestorePriority on the
  // worker, and -1 goes with LowerPriority.
  EXPECT_EQ(updater::HeartbeatRecord::Decode(m_peers.sent[0].record)->priorityRequest, 0);
  EXPECT_EQ(m_worker.restored, 1);
  m_procedure.OnUpdaterTimer(m_window);
  EXPECT_EQ(m_peers.sent.size(), 1u);  // the first is not answered yet
  // Clears the outstanding ping. Without it the next tick would stay silent like the second, and
  // the changed priority request would not reach the updater.
  Deliver(updater::UPDATER_LINK_HEARTBEAT_REPLY, {});
  // While the character-creation client runs, the updater and the launcher step aside.
  m_worker.phase = CLIENT_CONNECTED;
  m_procedure.OnUpdaterTimer(m_window);
  ASSERT_EQ(m_peers.sent.size(), 2u);
  EXPECT_EQ(updater::HeartbeatRecord::Decode(m_peers.sent[1].record)->priorityRequest, -1);
  EXPECT_EQ(m_worker.lowered, 1);
}

TEST_F(LauncherProcedureTest, APingLeftUnansweredByAnUpdaterThatWentAwayNeverSilencesTheNext) {
  Create();
  m_worker.updaterRunning = true;
  Deliver(updater::UPDATER_LINK_HELLO, updater::UpdaterHelloRecord{UPDATER}.Encode());
  // No send hook is set yet, so this ping remains outstanding when the updater changes.
  m_procedure.OnUpdaterTimer(m_window);
  ASSERT_EQ(m_peers.OfType(updater::UPDATER_LINK_HEARTBEAT).size(), 1u);
  // That updater ends without an answer; the next one announces itself and answers every ping.
  constexpr platform::WindowHandle NEXT_UPDATER = 0x2003;
  // A hello must drop the old updater's outstanding ping. If the mark stayed, no tick below would
  // send, no reply would come, and the ten-second silence rule would end the launcher.
  Deliver(updater::UPDATER_LINK_HELLO, updater::UpdaterHelloRecord{NEXT_UPDATER}.Encode());
  // The answer comes from inside the send hook, so the ping has to be marked outstanding before it
  // is sent; a mark set afterwards would outlive its own answer.
  m_peers.onSend = [&](const FakePeerSender::Sent& sent) {
    if (sent.type == updater::UPDATER_LINK_HEARTBEAT)
      Deliver(updater::UPDATER_LINK_HEARTBEAT_REPLY, {});
  };
  // Fifteen seconds run past the ten-second limit, so a link that had wrongly fallen silent would
  // show its box within the loop.
  for (int second = 0; second < 15; ++second) {
    m_clock.AdvanceMs(1000);
    m_procedure.OnUpdaterTimer(m_window);
  }
  const auto heartbeats = m_peers.OfType(updater::UPDATER_LINK_HEARTBEAT);
  // One heartbeat went to the first updater and fifteen to the next, one for each tick.
  ASSERT_EQ(heartbeats.size(), 16u);
  EXPECT_EQ(heartbeats.back()->target, NEXT_UPDATER);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(m_links.updaterWindow.load(), NEXT_UPDATER);
}

TEST_F(LauncherProcedureTest, AnUpdaterSilentForTenSecondsEndsTheLauncherAfterItsBox) {
  Create();
  Deliver(updater::UPDATER_LINK_HELLO, updater::UpdaterHelloRecord{UPDATER}.Encode());
  // The hello starts the silence count. At exactly 10000 ms the updater is still accepted and at
  // 10001 ms it is given up, so the comparison is strictly greater than the limit.
  m_clock.AdvanceMs(10000);
  m_procedure.OnUpdaterTimer(m_window);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(m_links.updaterWindow.load(), UPDATER);
  m_clock.AdvanceMs(1);
  m_procedure.OnUpdaterTimer(m_window);
  EXPECT_EQ(m_links.updaterWindow.load(), platform::NULL_WINDOW);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].textId, 11000);
  // The error code is shown in brackets within the box's text, which is how the tests tell one
  // failure from another.
  EXPECT_NE(Boxes()[0].text.find("[30437]"), std::string::npos);
  EXPECT_TRUE(platform::IsQuitRequested());
}

TEST_F(LauncherProcedureTest, TheClientIsGivenTenSecondsToRegisterAndTwoToAnswerOnceItHas) {
  Create();
  m_worker.phase = CLIENT_STARTED;
  // The phase is set by hand here, so the start of the waiting time has to be set with it; the
  // limit is counted from this tick.
  m_links.gameLastReply = m_clock.TickCount();
  // The ticks fall at 1000 to 10000 ms. The last one sits exactly on CLIENT_START_LIMIT_MS and
  // still passes; one more millisecond returns the phase to CLIENT_AVAILABLE.
  for (int second = 0; second < 10; ++second) {
    m_clock.AdvanceMs(1000);
    m_procedure.OnClientTimer(m_window);
  }
  EXPECT_EQ(m_worker.phase, CLIENT_STARTED);
  m_clock.AdvanceMs(1);
  m_procedure.OnClientTimer(m_window);
  EXPECT_EQ(m_worker.phase, CLIENT_AVAILABLE);

  // Registered: pinged every second; silence beyond 2 s ends the link.
  m_worker.phase = CLIENT_STARTED;
  // Registering records the client's window and moves the phase to CLIENT_CONNECTED, after which
  // the shorter CLIENT_SILENCE_LIMIT_MS applies.
  Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
  EXPECT_EQ(m_worker.phase, CLIENT_CONNECTED);
  m_clock.AdvanceMs(1000);
  m_procedure.OnClientTimer(m_window);
  ASSERT_EQ(m_peers.OfType(CLIENT_LINK_PING).size(), 1u);
  EXPECT_EQ(m_peers.OfType(CLIENT_LINK_PING)[0]->target, CLIENT);
  // Now 2000 ms after the registration: the limit is reached but not passed, so the client stays
  // connected, and the unanswered ping holds back a second one.
  m_clock.AdvanceMs(1000);
  m_procedure.OnClientTimer(m_window);
  EXPECT_EQ(m_peers.OfType(CLIENT_LINK_PING).size(), 1u);  // one outstanding
  EXPECT_EQ(m_worker.phase, CLIENT_CONNECTED);
  // This tick comes 3001 ms after the registration and 2001 ms after the ping. Ending the link
  // also clears the client's window, so nothing more is addressed to it.
  m_clock.AdvanceMs(1001);
  m_procedure.OnClientTimer(m_window);
  EXPECT_EQ(m_worker.phase, CLIENT_AVAILABLE);
  EXPECT_EQ(m_links.gameWindow.load(), platform::NULL_WINDOW);
}

TEST_F(LauncherProcedureTest, AClientThatAnswersAtOnceStaysConnected) {
  Create();
  m_worker.phase = CLIENT_STARTED;
  Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
  // Each reply clears the outstanding ping and renews the time of the last answer. The silence
  // therefore stays at 1000 ms, under the limit of 2000, and all twenty ticks send a ping.
  m_peers.onSend = [&](const FakePeerSender::Sent& sent) {
    if (sent.type == CLIENT_LINK_PING)
      Deliver(CLIENT_LINK_PING_REPLY, {});
  };
  for (int second = 0; second < 20; ++second) {
    m_clock.AdvanceMs(1000);
    m_procedure.OnClientTimer(m_window);
  }
  EXPECT_EQ(m_peers.OfType(CLIENT_LINK_PING).size(), 20u);
  EXPECT_EQ(m_worker.phase, CLIENT_CONNECTED);
}

// The box passes through three stages: held while the client has not registered, sent to the
// client once it has, and shown by the launcher when the client ends.
TEST_F(LauncherProcedureTest, AnErrorBoxWhileTheClientIsInFrontGoesToItAndIsShownOnItsEnd) {
  Create();
  m_worker.phase = CLIENT_STARTED;  // started, not registered yet
  suite::MessageBoxRequest request(11004, 407, nullptr, nullptr, m_window, platform::MB_OK);
  request.m_errorCodes = {30412};
  // The sender gets IDOK at once although no box was shown, so the thread that reported the error
  // is not held up until the client ends.
  EXPECT_EQ(Send(WM_LAUNCHER_ERROR_BOX_REQUEST, reinterpret_cast<platform::WParam>(&request)),
            platform::IDOK);
  EXPECT_EQ(request.m_result, platform::IDOK);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(m_peers.OfType(CLIENT_LINK_ERROR_BOX).empty());  // held

  Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
  // A tick of the client timer follows the registration before the held box is looked for, so the
  // test does not fix which of the two steps delivers it.
  m_procedure.OnClientTimer(m_window);
  const auto delivered = m_peers.OfType(CLIENT_LINK_ERROR_BOX);
  ASSERT_EQ(delivered.size(), 1u);
  const auto box = NoticeBoxRecord::Decode(delivered[0]->record);
  ASSERT_TRUE(box);
  EXPECT_NE(box->text.find(u"Unable to download patch files."), std::u16string::npos);
  EXPECT_NE(box->text.find(u"[30412]"), std::u16string::npos);

  // The client ends: the launcher comes back and shows the box itself.
  Deliver(CLIENT_LINK_END, {});
  // Having sent the box to the client does not discard it: the same code 30412 appears again in
  // the launcher's own box.
  m_procedure.OnClientTimer(m_window);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].text.find("[30412]"), std::string::npos);
}

// A press anywhere on the window drags it: the system's press on a caption is posted back with the
// press's place, so it arrives once the press's own handling has returned (a drag runs a loop of
// its own until the button is let go).
TEST_F(LauncherProcedureTest, APressOnTheWindowComesBackAsACaptionPressAtItsPlace) {
  Create();
  // The caption presses that reach the window (hit and place), and the launcher's procedure that
  // every other message is handed to: both live as long as the window's procedure, past the test.
  using CaptionPresses = std::vector<std::pair<platform::WParam, platform::LParam>>;
  auto captionPresses = std::make_shared<CaptionPresses>();
  auto launcher = std::make_shared<platform::WindowProcedure>();
  *launcher = platform::SetWindowProcedure(
      m_window,
      [captionPresses, launcher](platform::WindowHandle window, uint32_t message,
                                 platform::WParam wParam,
                                 platform::LParam lParam) -> platform::LResult {
        // Only the caption press is caught here; everything else goes on to the launcher's
        // procedure, so the ordinary press is still handled by the code under test.
        if (message != platform::WM_NCLBUTTONDOWN)
          return (*launcher)(window, message, wParam, lParam);
        captionPresses->emplace_back(wParam, lParam);
        return 0;  // this window has no display to be dragged on
      });
  // The forwarding above needs the earlier procedure; with an empty one the next message could not
  // be handed on.
  ASSERT_TRUE(*launcher);
  // The place is packed as x in the low word and y in the high word: 5 and 7 give 458757. The
  // caption press must carry the same number.
  const platform::LParam place = 5 | (7 << 16);
  EXPECT_EQ(platform::SendMessage(m_window, platform::WM_LBUTTONDOWN, 0, place), 0);
  // Still empty after the send has returned, which shows that the caption press was posted and not
  // sent; pumping the queue then delivers it.
  EXPECT_TRUE(captionPresses->empty());
  platform::PumpPendingMessages();
  EXPECT_EQ(*captionPresses, (CaptionPresses{{platform::HTCAPTION, place}}));
}

TEST_F(LauncherProcedureTest, ProgressMessagesBecomePageCallsUnlessClosing) {
  Create();
  struct Case {
    uint32_t message;
    const char16_t* start;
  };
  const Case cases[] = {
      {WM_LAUNCHER_START_DOWNLOAD, u"fromAppStartDownload( {a:1} )"},
      {WM_LAUNCHER_DOWNLOAD_PROGRESS, u"fromAppDownloadProgress( {a:1} )"},
      {WM_LAUNCHER_START_INSTALL_INFO, u"fromAppStartInstall( {a:1} )"},
      {WM_LAUNCHER_INSTALL_PROGRESS, u"fromAppInstallProgress( {a:1} )"},
      {WM_LAUNCHER_START_FILE_CHECK, u"fromAppStartFileCheck( {a:1} )"},
      {WM_LAUNCHER_FILE_CHECK_PROGRESS, u"fromAppFileCheckProgress( {a:1} )"},
      {WM_LAUNCHER_FILE_CHECK_FINISHED, u"fromAppFinishedFileCheck( {a:1} )"},
  };
  // Each message carries the address of a finished object text, which the procedure places
  // unchanged between the parentheses of that message's page function.
  const std::u16string object = u"{a:1}";
  // Only the newest queued call is compared, so calls left over from creation or from earlier
  // cases do not matter.
  for (const Case& c : cases) {
    Send(c.message, reinterpret_cast<platform::WParam>(&object));
    EXPECT_EQ(page.window->PendingCalls().back().m_text, c.start);
  }
  // Taken before the flag is raised: the seven messages repeated below must leave the queue at
  // this length.
  const size_t queued = page.window->PendingCalls().size();
  SetClosing(true);
  for (const Case& c : cases)
    Send(c.message, reinterpret_cast<platform::WParam>(&object));
  EXPECT_EQ(page.window->PendingCalls().size(), queued);
  // The closing flag belongs to the whole process, so it is lowered again and does not leak into
  // what runs next.
  SetClosing(false);
}

TEST_F(LauncherProcedureTest, ReadyToPlayTellsThePageAndTheClient) {
  Create();
  Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
  // The registration has set the phase to CLIENT_CONNECTED and stored the client's window. Putting
  // only the phase back shows that the notice goes to the stored window even then.
  m_worker.phase = CLIENT_AVAILABLE;
  Send(WM_LAUNCHER_WAIT_PLAY);
  EXPECT_EQ(page.window->PendingCalls().back().m_text, u"fromAppWaitPlay( {forceFocus:1,ID:6} )");
  EXPECT_EQ(page.context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION), 2u);
  ASSERT_EQ(m_peers.OfType(CLIENT_LINK_MAY_PLAY).size(), 1u);
  EXPECT_EQ(m_peers.OfType(CLIENT_LINK_MAY_PLAY)[0]->target, CLIENT);
}

// Handling the report uses it up: after the box, both the pending updater text and the error code
// stack are empty, so these codes cannot turn up in a later box.
TEST_F(LauncherProcedureTest, TheUpdatersFailureReportShowsItsTextAndStopsTheWorker) {
  Create();
  // A chunk's checksum failed; the record lists the updater's codes newest first.
  updater::InstallErrorRecord report;
  report.codes = {20641, 20643};
  report.detail = "ex1.dat";
  Deliver(updater::UPDATER_LINK_ERROR, report.Encode());
  EXPECT_EQ(m_worker.stopSignals, 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].textId, 11006);
  // A search by rfind from position 0 can match only at the very start, so this checks the prefix
  // and leaves room for codes or detail after it.
  EXPECT_EQ(Boxes()[0].text.rfind("A problem occurred while updating.", 0), 0u) << Boxes()[0].text;
  EXPECT_EQ(m_pending.UpdaterErrorText(), "");
  EXPECT_TRUE(ecs::IsEmpty());

  // The client's report of a failed update goes back to the start page with its box.
  const size_t navigations = page.browser.navigations.size();
  Deliver(CLIENT_LINK_UPDATE_FAILED, {});
  EXPECT_EQ(page.browser.navigations.size(), navigations + 1);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text.rfind("Unable to update patch files.", 0), 0u);
}

TEST_F(LauncherProcedureTest, BoxRequestsShowTheirCodesAndDetailAndGiveTheAnswer) {
  Create();
  // The answers are used in the order the boxes open: yes for the question, ok for the error.
  Script({"yes", "ok"});
  suite::MessageBoxRequest question(108, 413, nullptr, nullptr, m_window, platform::MB_YESNO);
  // The answer comes back twice, as the message's result and in the request's m_result.
  EXPECT_EQ(Send(WM_LAUNCHER_MESSAGE_BOX_REQUEST, reinterpret_cast<platform::WParam>(&question)),
            platform::IDYES);
  EXPECT_EQ(question.m_result, platform::IDYES);
  suite::MessageBoxRequest error(11020, 407, nullptr, nullptr, m_window, platform::MB_OK);
  error.m_errorCodes = {30415};
  // The detail is expected on a line of its own in the box, after the message text. The question
  // carries neither codes nor detail, so its text must match exactly.
  error.m_detailText = foundation::Utf8String("a/orvynupdater64.exe,b/orvynupdater.exe");
  Send(WM_LAUNCHER_ERROR_BOX_REQUEST, reinterpret_cast<platform::WParam>(&error));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, "Cancel HALCYON update?");
  EXPECT_NE(Boxes()[1].text.find("[30415]"), std::string::npos);
  EXPECT_NE(Boxes()[1].text.find("\na/orvynupdater64.exe,b/orvynupdater.exe"), std::string::npos);
  EXPECT_TRUE(m_pending.Codes().empty());
}

TEST_F(LauncherProcedureTest, ThePagesOwnBoxAndTheOtherRequests) {
  Create();
  Script({"ok"});
  // The page's box brings its own text instead of a text number, so it is shown as given, with an
  // empty caption, and the answer is written back into the struct.
  PageMessageBox box{u"Sign-in failed", m_window, platform::MB_OK, 1};
  Send(WM_LAUNCHER_MESSAGE_BOX, reinterpret_cast<platform::WParam>(&box));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Sign-in failed");
  EXPECT_EQ(Boxes()[0].caption, "");
  EXPECT_EQ(box.result, platform::IDOK);

  // Here wParam is the window's number itself, not the address of an object as in the messages
  // around it.
  Send(WM_LAUNCHER_SET_UPDATER_WINDOW, UPDATER);
  EXPECT_EQ(m_worker.updaterWindow, UPDATER);
  InstallSample sample{5, 10};
  Send(WM_LAUNCHER_INSTALL_SAMPLE, reinterpret_cast<platform::WParam>(&sample));
  ASSERT_EQ(m_worker.samples.size(), 1u);
  // Once the worker's stop is set, a further sample is dropped: the same object sent again leaves
  // the count at one.
  m_worker.stop = true;
  Send(WM_LAUNCHER_INSTALL_SAMPLE, reinterpret_cast<platform::WParam>(&sample));
  EXPECT_EQ(m_worker.samples.size(), 1u);
  Send(WM_LAUNCHER_EXIT);
  EXPECT_EQ(m_worker.exitRequests, 1);
}

TEST_F(LauncherProcedureTest, NoticesReachTheClientAndNothingIsHeardWhileClosing) {
  Create();
  Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
  GameNoticeA download;
  download.progress = -1.0f;
  GameNoticeB install;
  install.progress = 50.0f;
  Send(WM_LAUNCHER_GAME_NOTICE_A, reinterpret_cast<platform::WParam>(&download));
  Send(WM_LAUNCHER_GAME_NOTICE_A_PROGRESS, reinterpret_cast<platform::WParam>(&download));
  Send(WM_LAUNCHER_GAME_NOTICE_B, reinterpret_cast<platform::WParam>(&install));
  Send(WM_LAUNCHER_GAME_NOTICE_B_PROGRESS, reinterpret_cast<platform::WParam>(&install));
  // The whole list is compared, so it shows the order of the four notices and also that
  // registering sent nothing to the client.
  std::vector<uint64_t> types;
  for (const auto& sent : m_peers.sent)
    types.push_back(sent.type);
  EXPECT_EQ(types, (std::vector<uint64_t>{22, 23, 24, 25}));

  // While the flag is up an incoming record is ignored: the client's end would otherwise have
  // cleared its window.
  SetClosing(true);
  Deliver(CLIENT_LINK_END, {});
  EXPECT_EQ(m_links.gameWindow.load(), CLIENT);
  SetClosing(false);
}

// The private messages as any program may send them: with no wParam, a number that points
// nowhere, an object of the very kind the message carries, alive in this process but sent by none
// of its threads, and a window's number.
TEST_F(StrangerMessagesTest, PrivateMessagesThatNoThreadOfTheLauncherSendsChangeNothing) {
  // Each message is tried with four values of wParam and two of lParam, eight sends in all, and
  // every one must return 0.
  for (const auto& [message, carried] : Messages()) {
    const platform::WParam carriedNumber = reinterpret_cast<uintptr_t>(carried);
    for (const platform::WParam wParam : {platform::WParam{0}, platform::WParam{0x1234},
                                          carriedNumber, platform::WParam{UPDATER + 1}}) {
      // These go straight through the platform's send and not through the fixture's Send. A
      // pointer to a proper object is therefore not enough: the procedure has to tell who sent the
      // message before it reads wParam.
      for (const platform::LParam lParam : {platform::LParam{0}, platform::LParam{0x1234}})
        EXPECT_EQ(platform::SendMessage(m_window, message, wParam, lParam), 0) << message;
    }
  }
  ExpectNothingChanged();

  // Sent by the launcher's own threads, the same objects are taken.
  Send(WM_LAUNCHER_START_DOWNLOAD, reinterpret_cast<platform::WParam>(&m_text));
  EXPECT_EQ(page.window->PendingCalls().size(), m_calls + 1);
  Send(WM_LAUNCHER_EXIT);
  EXPECT_EQ(m_worker.exitRequests, 1);
}

}  // namespace
}  // namespace orvyn::launcher
