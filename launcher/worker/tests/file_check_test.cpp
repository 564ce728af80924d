/*
 * Runs the worker's file check and its handling of install samples against fakes, and compares the
 * exact text of the objects sent to the launcher's window. A check test queues steps in the fake
 * patch client; the worker takes them off one by one, and a step's callback may move the fake
 * clock or call the worker in the middle of the check. The steps still queued afterwards tell how
 * soon the check ended. The sample tests make no run: they set the worker's and the estimator's
 * state by hand and then pass samples in directly.
 */
#include <gtest/gtest.h>

#include "launcher/worker/install_sample.h"
#include "launcher/worker/tests/worker_fakes.h"

namespace orvyn::launcher {
namespace {

using Step = testing::FakePatchClient::FileCheckStep;

class FileCheckTest : public testing::WorkerFixture {
 protected:
  // A step after which a second and a bit have passed.
  Step After(uint64_t done, uint64_t total, bool running = true) {
    return {running, done, total, [this] { m_clock.AdvanceMs(1001); }};
  }
  std::vector<std::u16string> Objects(uint32_t message) {
    std::vector<std::u16string> objects;
    for (const auto& sent : m_messenger.OfType(message))
      objects.push_back(sent.object);
    return objects;
  }
};

TEST_F(FileCheckTest, ProgressAndMinutesFromThePercentGainedEachSecond) {
  m_worker->SetMaxExpansion(2);
  // Five steps give three reports: no time passes in the first, and the last is no longer running,
  // which ends the check before a report.
  m_patchClient.fileCheckSteps = {{true, 0, 100, nullptr},
                                  After(38, 100),
                                  After(40, 100),
                                  After(40, 100),
                                  After(40, 100, false)};
  EXPECT_EQ(m_worker->RunFileCheck(), WORKER_IDLE);
  EXPECT_EQ(m_patchClient.fileCheckLimit, 2);
  EXPECT_EQ(Objects(WM_LAUNCHER_START_FILE_CHECK), std::vector<std::u16string>{u"{ID:4}"});
  // 38 % in the first second: 62 / 38 / 60 + 0.5 gives 0, shown as 1; then 40 % after 2 %
  // gained: 60 / 2 / 60 + 0.5 = 1; then nothing gained: the last estimate stays.
  EXPECT_EQ(Objects(WM_LAUNCHER_FILE_CHECK_PROGRESS),
            (std::vector<std::u16string>{
                u"{progress:'38.00',remaintime:'Time Remaining: Approximately 1 minute'}",
                u"{progress:'40.00',remaintime:'Time Remaining: Approximately 1 minute'}",
                u"{progress:'40.00',remaintime:'Time Remaining: Approximately 1 minute'}"}));
  EXPECT_EQ(Objects(WM_LAUNCHER_FILE_CHECK_FINISHED),
            std::vector<std::u16string>{u"{result:0,ID:5}"});
}

TEST_F(FileCheckTest, ACheckWithinItsFirstSecondSendsNoProgress) {
  // Null callbacks leave the fake clock still, so the second that must pass before a report never
  // does.
  m_patchClient.fileCheckSteps = {{true, 1, 2, nullptr}, {false, 2, 2, nullptr}};
  m_worker->RunFileCheck();
  EXPECT_TRUE(Objects(WM_LAUNCHER_FILE_CHECK_PROGRESS).empty());
}

TEST_F(FileCheckTest, AFailingFileIsReportedWithItsName) {
  m_patchClient.fileCheckSteps = {{true, 1, 2, nullptr}, {false, 2, 2, nullptr}};
  m_patchClient.fileCheckError = 20860;
  m_patchClient.fileCheckErrorFile = "arcpack/ex1/0a0000.win32.dat0";
  m_worker->RunFileCheck();
  const auto finished = Objects(WM_LAUNCHER_FILE_CHECK_FINISHED);
  ASSERT_EQ(finished.size(), 1u);
  // The sheet's failure text is empty ("×") in English: the code comes as a field of its own.
  EXPECT_EQ(finished[0],
            u"{result:2,errlist:['×','arcpack/ex1/0a0000.win32.dat0'],code:20860,ID:5}");
}

TEST_F(FileCheckTest, StoppingEndsAtTheNextPass) {
  // The second step's callback stops the check, so the third stays queued. The result is 1 without
  // an error list although an error is set: a stop outranks a failure.
  m_patchClient.fileCheckSteps = {{true, 1, 100, nullptr},
                                  {true, 2, 100, [this] { m_worker->StopFileCheck(); }},
                                  {true, 3, 100, nullptr}};
  m_patchClient.fileCheckError = 20860;
  m_worker->RunFileCheck();
  EXPECT_EQ(m_patchClient.fileCheckSteps.size(), 1u);
  EXPECT_EQ(Objects(WM_LAUNCHER_FILE_CHECK_FINISHED),
            std::vector<std::u16string>{u"{result:1,ID:5}"});
}

TEST_F(FileCheckTest, AnExitEndsTheCheckSoTheWindowNeverWaitsForIt) {
  std::deque<Step> endless;
  for (int i = 0; i < 1000; ++i)
    endless.push_back({true, 1, 100, nullptr});
  // The sixth step asks for the exit. An end right after it leaves 994 steps; the bound below
  // allows for three passes more.
  endless[5].afterStep = [this] { m_worker->RequestExit(); };
  m_patchClient.fileCheckSteps = endless;
  m_worker->RunFileCheck();
  EXPECT_GT(m_patchClient.fileCheckSteps.size(), 990u);
}

class InstallSampleTest : public testing::WorkerFixture {};

TEST_F(InstallSampleTest, ASampleBecomesThePagesProgressAndTheClientsNotice) {
  patch::VersionCheckResult result;
  result.patchList = {testing::Entry("https://p.example/game/ex2/x/D1.patch", "2021.01", 1000)};
  // The download of the run's one patch of 1000 bytes is closed first, which makes 50 %. Half of
  // its install, 500 of 1000, adds 25 and gives the 75.00 below.
  m_estimator.Reset(result, 0);
  m_estimator.EndDownload({0, 1000, 1000});
  LauncherWorkerTestAccess::SetCurrentPatch(*m_worker, "2021.01", 2);
  m_worker->HandleInstallSample({500, 1000});
  const auto progress = m_messenger.OfType(WM_LAUNCHER_INSTALL_PROGRESS);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].object,
            u"{version:\"Updating: ex2 - 2021.01\",remaintime:\"Time Remaining: Unknown\","
            u"progress: 75.00}");
  const auto notices = m_messenger.OfType(WM_LAUNCHER_GAME_NOTICE_B_PROGRESS);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].object, u"Updating: ex2 - 2021.01");
  EXPECT_FLOAT_EQ(notices[0].progress, 75.0f);
}

TEST_F(InstallSampleTest, ThrottledAndStoppedSamplesAreDropped) {
  // With this throttle two samples are dropped and the third gets through as two messages, the
  // page's progress and the client's notice.
  LauncherWorkerTestAccess::SetThrottle(*m_worker, 2000);
  m_worker->HandleInstallSample({1, 2});
  m_worker->HandleInstallSample({1, 2});
  EXPECT_TRUE(m_messenger.Sent().empty());
  m_worker->HandleInstallSample({1, 2});
  EXPECT_EQ(m_messenger.Sent().size(), 2u);
  m_worker->SignalStop();
  m_worker->HandleInstallSample({1, 2});
  EXPECT_EQ(m_messenger.Sent().size(), 2u);
}

}  // namespace
}  // namespace orvyn::launcher
