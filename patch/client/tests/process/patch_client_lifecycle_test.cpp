/*
 * Takes the patch client through its life against a real publisher process: downloading,
 * cancelling, shutting down, being set up twice, and being polled with nothing to do. InitClient
 * builds the client, CheckGame fetches the patch list, and an entry of that list starts a download
 * whose outcome is read by polling. Where a test needs a download caught midway, it has the
 * publisher stall at a fixed byte, so the moment does not depend on timing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "patch/client/patch_client_errors.h"
#include "patch/client/tests/process/publisher_fixture.h"
#include "patch/client/version_files.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

namespace orvyn::patch::testing {
namespace {

namespace Errors = foundation::ErrorCodeStack;
namespace fs = std::filesystem;

const std::string kFirst = "gamever/D2013.06.01.0000.0000.patch";
const std::string kSecond = "gamever/D2013.07.01.0000.0000.patch";

class PatchClientLifecycleTest : public PublisherFixture {
 protected:
  void SetUp() override {
    // Both versions are newer than BASE_VERSION_TEXT, so the check lists two patches. The second
    // has 4 MiB in four blocks, which leaves room to stall it after 1 or 2 MiB.
    StartPublisher({{kGameRepository, "2013.06.01.0000.0000", kFirst, 150000, 65536},
                    {kGameRepository, "2013.07.01.0000.0000", kSecond, 4 * 1048576, 1048576}});
  }

  std::vector<PatchListEntry> CheckGame() {
    bool upToDate = true;
    // A helper that returns a value cannot use ASSERT, so a failed check goes on and the tests
    // that use the list assert its size. The body is arbitrary: this publisher was started without
    // boot programs to compare hashes with.
    EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 1, "body", nullptr, nullptr, 0),
              PATCH_RESULT_DONE);
    return PatchClient::GetGameVersionCheck().result.patchList;
  }

  static void WaitUntilJobRests() {
    // Asks the job itself and leaves the poll alone, so the result is still unread when the test
    // cancels.
    testsupport::WaitUntil([] { return !GetPatchClientState().gameDownloadJob->IsBusy(); },
                           std::chrono::seconds(30));
  }
};

TEST_F(PatchClientLifecycleTest, ALateCancelNeitherSpoilsAFinishedDownloadNorTheNextOne) {
  InitClient("game", BASE_VERSION_TEXT);
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  ASSERT_EQ(PatchClient::StartPatchDownload(list[0]), PATCH_RESULT_DONE);
  WaitUntilJobRests();
  PatchClient::RequestCancel();
  EXPECT_EQ(PatchClient::PollPatchDownload(), PATCH_RESULT_FINISHED);
  ASSERT_EQ(PatchClient::StartPatchDownload(list[1]), PATCH_RESULT_DONE);
  EXPECT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FINISHED)
      << ::testing::PrintToString(StackCodes());
}

TEST_F(PatchClientLifecycleTest, ShutdownCancelsARunningDownloadAndWaitsForIt) {
  InitClient("game", BASE_VERSION_TEXT);
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  m_publisher->SetDownloadFault(kSecond, tools::DownloadFault::Stall, 2 * 1048576);
  ASSERT_EQ(PatchClient::StartPatchDownload(list[1]), PATCH_RESULT_DONE);
  bool running = true;
  testsupport::WaitUntil(
      [&] {
        running = PatchClient::PollPatchDownload() == PATCH_RESULT_RUNNING;
        return !running || PatchClient::GetPatchDownload().progress.bytesReceived >= 2 * 1048576;
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(running);
  const auto started = std::chrono::steady_clock::now();
  PatchClient::Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // TearDown calls Shutdown again, so it must also cope with the context and job being gone
  // already.
  EXPECT_FALSE(GetPatchClientState().context);
  EXPECT_FALSE(GetPatchClientState().gameDownloadJob);
  // Cancelled, not failed: the partial file stays for the next run.
  const std::string local =
      DownloadsFolder() + "/orvynpatch/gamever/patch/D2013.07.01.0000.0000.patch";
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(local)));
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(local + ".info")));
}

TEST_F(PatchClientLifecycleTest, ASecondInitKeepsTheSessionAndItsAgent) {
  PatchClient::SetClientMode(0);
  InitClient("game", BASE_VERSION_TEXT);
  EXPECT_FALSE(PatchClient::IsMacMode());
  PatchClient::SetClientMode(2);
  EXPECT_TRUE(PatchClient::IsMacMode());
  // The mode changed between the two calls, yet the session made by the first one stays, so its
  // agent must still be that of mode 0.
  InitClient("game", BASE_VERSION_TEXT);
  // The pump runs again (it may take a moment to get going).
  auto& updater = *GetPatchClientState().context->updater;
  EXPECT_TRUE(
      testsupport::WaitUntil([&] { return updater.GetState() == foundation::THREAD_RUNNING; }));
  CheckGame();
  const auto requests = m_publisher->CheckRequests();
  ASSERT_FALSE(requests.empty());
  std::string agent;
  for (const auto& [name, value] : requests.back().headers) {
    if (name == "User-Agent")
      agent = value;
  }
  EXPECT_EQ(agent, "ORVYN PATCH CLIENT");
  // TearDown leaves the mode as it is, so it is put back here for later tests.
  PatchClient::SetClientMode(0);
}

TEST_F(PatchClientLifecycleTest, ThePumpRestsOnlyWhileTheSessionIsIdle) {
  InitClient("game", BASE_VERSION_TEXT);
  auto& updater = *GetPatchClientState().context->updater;
  auto waitFor = [&](std::uint32_t interval) {
    return testsupport::WaitUntil([&] { return updater.GetStepInterval() == interval; });
  };
  EXPECT_TRUE(waitFor(100));
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  m_publisher->SetDownloadFault(kSecond, tools::DownloadFault::Stall, 1048576);
  ASSERT_EQ(PatchClient::StartPatchDownload(list[1]), PATCH_RESULT_DONE);
  // The transfer stalled at 1 MiB of 4 keeps the session busy, so the step interval drops from 100
  // to 0 and stays there long enough to be seen.
  EXPECT_TRUE(waitFor(0));
  PatchClient::RequestCancel();
  EXPECT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_CANCELLED);
}

TEST_F(PatchClientLifecycleTest, PollsWithoutAJobAndJobsBeforeTheirStart) {
  InitClient("game", BASE_VERSION_TEXT);
  // Without a job a poll reports failure and not running, so a loop waiting for the end does end.
  EXPECT_EQ(PatchClient::PollPatchDownload(), PATCH_RESULT_FAILED);
  EXPECT_EQ(PatchClient::PollBootPatchDownload(), PATCH_RESULT_FAILED);
  PatchDownloadQuery query;
  GamePatchDownloadJob job(*GetPatchClientState().context->session, query);
  EXPECT_FALSE(job.IsBusy());
  EXPECT_TRUE(job.TakeResult()) << "an idle worker has nothing to report";
}

}  // namespace
}  // namespace orvyn::patch::testing
