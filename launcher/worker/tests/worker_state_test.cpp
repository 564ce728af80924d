/*
 * Drives the launcher's worker against recording fakes and checks which state each step leads to
 * and what it tells the window, the updater and the system. The state tests call RunOneStep on the
 * test's own thread, so they need no waiting; one test runs the worker's real thread and must join
 * it before it reads the last results. Time is measured on the fake clock, so a two-second wait is
 * proved by its tick difference. The fakes in the fixture are shared with the worker: a test sets
 * an answer or an error on them first, makes the call, then reads the recorded lists.
 */
#include <gtest/gtest.h>

#include <thread>

#include "launcher/worker/tests/worker_fakes.h"
#include "platform/dialogs/box_styles.h"

namespace orvyn::launcher {
namespace {

using testing::LAUNCHER_WINDOW;
using testing::UPDATER_WINDOW;

class WorkerStateTest : public testing::WorkerFixture {
 protected:
  // Goes through the test access because the worker's own SetState refuses a change unless the
  // worker is idle.
  void Force(LauncherWorkerState state) {
    m_worker->RequestExit();  // any state may be forced from here in a test
    LauncherWorkerTestAccess::SetState(*m_worker, state);
  }
};

TEST_F(WorkerStateTest, EachStateStepsToItsNext) {
  // One row per starting state. The cast value 4 has no name in this table and is expected to fall
  // back to idle. Only the exit row has goesOn false, which is what ends the worker's loop.
  const struct {
    LauncherWorkerState state;
    LauncherWorkerState next;
    bool goesOn;
    uint32_t sent;    // a message to the window, or 0
    uint32_t posted;  // a posted message, or 0
  } cases[] = {
      {WORKER_SHOW_START_PAGE, WORKER_IDLE, true, WM_LAUNCHER_SHOW_START_PAGE, 0},
      {WORKER_EXIT_REQUESTED, WORKER_EXIT, true, 0, 0},
      {WORKER_RESTART, WORKER_SHOW_START_PAGE, true, 0, 0},
      {WORKER_EXIT, WORKER_EXIT, false, 0, platform::WM_CLOSE},
      {static_cast<LauncherWorkerState>(4), WORKER_IDLE, true, 0, 0},
      {WORKER_RESTART_BOOT, WORKER_EXIT, true, 0, 0},
      {WORKER_START_GAME, WORKER_EXIT, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    // A fresh messenger and worker for each row keep the counts below to that row's messages; the
    // other seams come from the fixture.
    testing::FakeMessenger messenger;
    LauncherWorkerSeams seams = Seams();
    LauncherWorker worker({messenger, seams.page, seams.boxes, seams.peers, seams.processes,
                           seams.patchClient, seams.priority, seams.clock, seams.sleeper,
                           seams.context, seams.links, seams.estimator});
    LauncherWorkerTestAccess::SetState(worker, c.state);
    EXPECT_EQ(worker.RunOneStep(), c.goesOn);
    EXPECT_EQ(worker.GetState(), c.next);
    EXPECT_EQ(worker.GetActivity(), ACTIVITY_NONE);
    // A zero in the row skips the check; it does not assert that nothing was sent.
    if (c.sent != 0) {
      ASSERT_EQ(messenger.Sent().size(), 1u);
      EXPECT_EQ(messenger.Sent()[0].message, c.sent);
    }
    if (c.posted != 0) {
      EXPECT_EQ(messenger.Posted(), std::vector<uint32_t>{c.posted});
    }
  }
}

TEST_F(WorkerStateTest, RestartBootStartsTheBootProgramAndEnds) {
  Force(WORKER_RESTART_BOOT);
  m_worker->RunOneStep();
  ASSERT_EQ(m_processes.commandLines.size(), 1u);
  // The program path is quoted and followed by one empty quoted argument.
  EXPECT_EQ(m_processes.commandLines[0], "\"" + (m_root / "boot/orvynboot64.exe") + "\" \"\"");
}

TEST_F(WorkerStateTest, StatesChangeOnlyFromIdleAndAnExitStays) {
  EXPECT_EQ(m_worker->GetState(), WORKER_IDLE);
  EXPECT_TRUE(m_worker->SetState(WORKER_FILE_CHECK));
  // A second request while the first has not run (a startPlay during a download) is refused.
  EXPECT_FALSE(m_worker->SetState(WORKER_START_GAME));
  EXPECT_EQ(m_worker->GetState(), WORKER_FILE_CHECK);
  m_worker->RequestExit();
  // Once an exit is requested, even a return to idle is refused, so a late request cannot bring
  // the worker back.
  EXPECT_FALSE(m_worker->SetState(WORKER_IDLE));
  EXPECT_EQ(m_worker->GetState(), WORKER_EXIT);
}

TEST_F(WorkerStateTest, AnExitRequestedDuringAStepIsNotReplaced) {
  ASSERT_TRUE(m_worker->SetState(WORKER_START_GAME));
  // Makes the program start fail, so the step takes its error path and sends a message. The hook
  // below runs inside that send, which places the exit request in the middle of the step.
  m_processes.commandLineError = 2;
  // The step fails (start page next) while the window asked for the exit meanwhile.
  m_messenger.onSend = [this](const testing::SentMessage&) { m_worker->RequestExit(); };
  // The step itself still reports that the loop goes on; the exit state it leaves behind is
  // handled by the following step.
  EXPECT_TRUE(m_worker->RunOneStep());
  EXPECT_EQ(m_worker->GetState(), WORKER_EXIT);
}

TEST_F(WorkerStateTest, TheThreadRunsRequestsAndEndsOnExit) {
  ASSERT_TRUE(m_worker->Start());
  ASSERT_TRUE(m_worker->SetState(WORKER_RESTART));
  // Polls up to 2000 times with a 1 ms sleep, so a worker that never sends fails the test instead
  // of hanging it.
  for (int i = 0; i < 2000 && m_messenger.OfType(WM_LAUNCHER_SHOW_START_PAGE).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(m_messenger.OfType(WM_LAUNCHER_SHOW_START_PAGE).size(), 1u);
  m_worker->RequestExit();
  // Joining first means the thread has finished before its posted messages are compared.
  m_worker->Join();
  EXPECT_EQ(m_messenger.Posted(), std::vector<uint32_t>{platform::WM_CLOSE});
}

// The second call finds the stop already set: it shows no second box and cancels nothing again.
TEST_F(WorkerStateTest, StoppingADownloadAsksOnceAndCancels) {
  m_worker->StopDownload(true);
  m_worker->StopDownload(true);
  EXPECT_EQ(m_boxes.shown, std::vector<int32_t>{108});
  EXPECT_EQ(m_patchClient.cancels, 1);
  EXPECT_TRUE(m_worker->IsStopSet());
  EXPECT_FALSE(m_worker->IsAsking());
}

TEST_F(WorkerStateTest, AnsweringNoKeepsTheDownload) {
  m_boxes.answer = platform::IDNO;
  m_worker->StopDownload(true);
  EXPECT_EQ(m_patchClient.cancels, 0);
  EXPECT_FALSE(m_worker->IsStopSet());
}

TEST_F(WorkerStateTest, StoppingWhileTheCharacterCreationClientRunsDoesNothing) {
  // In these three phases both stop calls must leave the stop flag unset and show no box.
  for (ClientPhase phase : {CLIENT_STARTING, CLIENT_STARTED, CLIENT_CONNECTED}) {
    m_worker->SetSessionPhase(phase);
    m_worker->StopDownload(false);
    m_worker->StopInstall(false);
    EXPECT_FALSE(m_worker->IsStopSet());
  }
  EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(WorkerStateTest, StoppingAnInstallTellsTheUpdater) {
  m_worker->SetUpdaterWindow(UPDATER_WINDOW);
  m_worker->StopInstall(false);
  ASSERT_EQ(m_peers.sends.size(), 1u);
  // The request is the bare type 8 with an empty record; the launcher's window travels in wParam.
  EXPECT_EQ(m_peers.sends[0].type, 8u);
  EXPECT_EQ(m_peers.sends[0].target, UPDATER_WINDOW);
  EXPECT_EQ(m_peers.sends[0].wParam, LAUNCHER_WINDOW);
  EXPECT_TRUE(m_peers.sends[0].record.empty());
  EXPECT_EQ(m_worker->GetClientPhase(), CLIENT_NONE);
}

TEST_F(WorkerStateTest, UpdaterSearchWaitsTwoSecondsOnlyWhenAsked) {
  const uint32_t start = m_clock.TickCount();
  EXPECT_FALSE(m_worker->FindUpdaterWindow(true));
  EXPECT_EQ(m_peers.findCalls, 1);
  EXPECT_EQ(m_clock.TickCount(), start);
  EXPECT_FALSE(m_worker->FindUpdaterWindow(false));
  // The count runs on from the first call: 1 + 4 = 5, so the waiting search looked four times
  // within its 2000 ms.
  EXPECT_EQ(m_peers.findCalls, 5);
  EXPECT_EQ(m_clock.TickCount() - start, 2000u);
  m_peers.updaterWindow = UPDATER_WINDOW;
  EXPECT_TRUE(m_worker->FindUpdaterWindow(false));
  EXPECT_EQ(m_worker->GetUpdaterWindow(), UPDATER_WINDOW);
}

TEST_F(WorkerStateTest, QuitNoticeForgetsTheUpdaterAndTellsItToStop) {
  m_links.updaterWindow = UPDATER_WINDOW;
  m_worker->SetUpdaterWindow(UPDATER_WINDOW);
  m_worker->NotifyUpdaterQuit();
  // The shared link is cleared as well as the updater being told, so code that reads the link no
  // longer sees a window.
  EXPECT_EQ(m_links.updaterWindow.load(), platform::NULL_WINDOW);
  ASSERT_EQ(m_peers.Types(), std::vector<uint64_t>{9});
  EXPECT_EQ(m_peers.sends[0].wParam, LAUNCHER_WINDOW);
}

TEST_F(WorkerStateTest, PrioritySwitchesOnlyOnChange) {
  // Restoring before anything was lowered must record nothing. The four calls therefore leave two
  // entries, one for the first lowering and one for the last restore.
  m_worker->RestorePriority();
  m_worker->LowerPriority();
  m_worker->LowerPriority();
  m_worker->RestorePriority();
  EXPECT_EQ(m_priority.classes, (std::vector<uint32_t>{0x4000, 0x20}));
  EXPECT_EQ(m_priority.threadPriorities, (std::vector<int>{-2, 0}));
}

TEST_F(WorkerStateTest, SessionActivityByPhase) {
  const uint32_t start = m_clock.TickCount();
  // With true the answer comes at once; with false an inactive session is given 2000 ms to appear
  // before the answer is no.
  EXPECT_FALSE(m_worker->IsGameSessionActive(true));
  EXPECT_EQ(m_clock.TickCount(), start);
  EXPECT_FALSE(m_worker->IsGameSessionActive(false));
  EXPECT_EQ(m_clock.TickCount() - start, 2000u);
  m_worker->SetSessionPhase(CLIENT_STARTED);
  EXPECT_TRUE(m_worker->IsGameSessionActive(true));
}

TEST_F(WorkerStateTest, ThrottleDropsWhilePositive) {
  LauncherWorkerTestAccess::SetState(*m_worker, WORKER_IDLE);
  EXPECT_FALSE(m_worker->ThrottleProgress(1000));
}

}  // namespace
}  // namespace orvyn::launcher
