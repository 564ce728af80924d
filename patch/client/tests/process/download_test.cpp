/*
 * Runs game and boot patch downloads through the static PatchClient calls against a real publisher
 * process and compares what lands on disk with what was published. A test first does a version
 * check to get its patch list, sets a fault or delay on the publisher, starts the download and
 * polls it to a final result. It then looks at three traces: the local file, the resume record
 * beside it and the requests the publisher logged. PatchClient keeps its state between calls, so a
 * check has to come before the download whose entry it supplies.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "patch/client/download_resume_record.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/tests/process/publisher_fixture.h"
#include "patch/client/version_files.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

namespace orvyn::patch::testing {
namespace {

namespace Errors = foundation::ErrorCodeStack;
namespace fs = std::filesystem;

// Offsets in the large patch are given in MiB because its hash blocks are 4 MiB: 10 MiB make three
// blocks, of 4, 4 and 2 MiB.
constexpr std::uint64_t kMiB = 1048576;
const std::string kSmall = "gamever/D2013.06.01.0000.0000.patch";
const std::string kLarge = "gamever/D2013.07.01.0000.0000.patch";

// Supplies the publisher's patches, the game check and readers for the local file, its record and
// the request log. LocalPath and Published take the same relative path, so a test can compare the
// two sides directly.
class DownloadTest : public PublisherFixture {
 protected:
  // The sizes decide the block numbers expected below. 200000 bytes in 65536-byte blocks are three
  // full blocks and 3392 bytes more, so four. The boot patch of 70000 bytes in 16384-byte blocks
  // makes five.
  void SetUp() override {
    StartPublisher({{kGameRepository, "2013.06.01.0000.0000", kSmall, 200000, 65536},
                    {kGameRepository, "2013.07.01.0000.0000", kLarge, 10 * kMiB, 4 * kMiB},
                    {kBootRepository, "2012.02.01.0000.0000", "bootver/D2012.02.01.0000.0000.patch",
                     70000, 16384}});
  }

  // A game check from the base version; the entries of both game patches.
  const std::vector<PatchListEntry>& CheckGame() {
    // The client is set up anew on each call, so a test may check again after the publisher has
    // changed its patches.
    InitClient("game", BASE_VERSION_TEXT);
    bool upToDate = true;
    Errors::Clear();
    // EXPECT is needed here, as gtest's ASSERT macros only work in functions returning void. The
    // tests therefore assert the list size themselves before they index into it.
    EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 1, "body", nullptr, nullptr, 0),
              PATCH_RESULT_DONE)
        << ::testing::PrintToString(StackCodes());
    // This is a reference into the client's own check result. The tests copy it with `const auto`,
    // so their entries stay as they are when a later check runs.
    return PatchClient::GetGameVersionCheck().result.patchList;
  }

  // Polls the download until the publisher's stall at 6 MiB holds it; false when it ended first.
  static bool RunsUntilStalledAtSixMebibytes() {
    bool running = true;
    testsupport::WaitUntil(
        [&] {
          // Any answer other than RUNNING ends the wait at once, so a download that fails early
          // does not sit out the 60 seconds.
          running = PatchClient::PollPatchDownload() == PATCH_RESULT_RUNNING;
          return !running || PatchClient::GetPatchDownload().progress.bytesReceived >= 6 * kMiB;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(5));
    return running;
  }

  // Puts a "patch" folder between the publisher's folder and the file name: "gamever/D.patch"
  // becomes "<downloads>/orvynpatch/gamever/patch/D.patch". The path must contain a slash,
  // otherwise the second substr throws.
  std::string LocalPath(const std::string& relativePath) const {
    const auto slash = relativePath.find('/');
    return DownloadsFolder() + "/orvynpatch/" + relativePath.substr(0, slash) + "/patch" +
           relativePath.substr(slash);
  }

  // Reads the data folder at the time of the call, so after a test overwrites a patch this gives
  // the new bytes.
  std::string Published(const std::string& relativePath) const {
    return testsupport::ReadText(m_data / relativePath);
  }

  DownloadResumeRecord ReadRecord(const std::string& relativePath) const {
    const std::string bytes = testsupport::ReadText(LocalPath(relativePath) + ".info");
    EXPECT_EQ(bytes.size(), DownloadResumeRecord::SIZE);
    // A failed EXPECT does not leave the function, so a record of the wrong size must be turned
    // away here; Deserialize gets only a pointer and could not tell that bytes are absent.
    if (bytes.size() != DownloadResumeRecord::SIZE)
      return DownloadResumeRecord{};
    return DownloadResumeRecord::Deserialize(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  }

  // Gives one entry for each request of this file, in the order logged, with "-" standing for a
  // request without a Range header. The length of the list thus also tells how often the file was
  // asked for.
  std::vector<std::string> RangesAsked(const std::string& relativePath) const {
    std::vector<std::string> ranges;
    for (const auto& request : m_publisher->FileRequests()) {
      // Compares only the start of the target, because the download URL carries a "?token=" query
      // after the path.
      if (request.target.rfind("/" + relativePath, 0) != 0)
        continue;
      std::string range = "-";
      for (const auto& [name, value] : request.headers) {
        if (name == "Range")
          range = value;
      }
      ranges.push_back(range);
    }
    return ranges;
  }
};

TEST_F(DownloadTest, TokenThenVerifiedDownload) {
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  Errors::Clear();
  ASSERT_EQ(PatchClient::StartPatchDownload(list[0]), PATCH_RESULT_DONE);
  // Nothing lay at the local path before this start; the second start further down expects the
  // opposite.
  EXPECT_FALSE(PatchClient::PatchFileExists());
  ASSERT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FINISHED)
      << ::testing::PrintToString(StackCodes());
  const auto& download = PatchClient::GetPatchDownload();
  EXPECT_EQ(std::string(download.result.localFilePath.CStr()), LocalPath(kSmall));
  EXPECT_EQ(testsupport::ReadText(LocalPath(kSmall)), Published(kSmall));
  // The two figures add up to the whole patch, whether or not part of it was already on disk.
  EXPECT_EQ(download.progress.resumeOffset + download.progress.bytesReceived, 200000u);
  const auto record = ReadRecord(kSmall);
  // All four blocks are counted as verified, including the short last one, so nextBlock equals
  // hashCount.
  EXPECT_EQ(record.nextBlock, 4u);
  EXPECT_EQ(record.hashCount, 4u);
  EXPECT_EQ(record.lastCode, 0u);

  // The token service was asked with the unique id and the list's URL; the file came from its
  // answer.
  const auto checks = m_publisher->CheckRequests();
  // The version check is the first entry in this log and the token request the second.
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[1].target, "/gen_token");
  EXPECT_EQ(checks[1].body, std::string(list[0].url.CStr()));
  EXPECT_EQ(m_publisher->FileRequests().back().target,
            "/" + kSmall + "?token=" + std::string(PatchClient::GetSessionId().CStr()));

  // Downloading the same file again finds it complete: no request.
  const auto asked = m_publisher->FileRequests().size();
  // The file and its full record are still there from the first download, and the client is not
  // set up again in between.
  ASSERT_EQ(PatchClient::StartPatchDownload(list[0]), PATCH_RESULT_DONE);
  EXPECT_TRUE(PatchClient::PatchFileExists());
  EXPECT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FINISHED);
  EXPECT_EQ(m_publisher->FileRequests().size(), asked);
}

// A test holds a download at a stall and lets it go through the publisher's control channel: the
// same transfer goes on to the end, with no second request.
TEST_F(DownloadTest, AStallReleasedThroughTheControlChannelGoesOnInTheSameRequest) {
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  ASSERT_TRUE(m_publisher->SetDownloadFault(kLarge, tools::DownloadFault::Stall, 6 * kMiB));
  ASSERT_EQ(PatchClient::StartPatchDownload(list[1]), PATCH_RESULT_DONE);
  ASSERT_TRUE(RunsUntilStalledAtSixMebibytes());
  // Without the release the transfer would stay held at 6 MiB and the poll below would not reach
  // its end.
  ASSERT_TRUE(m_publisher->ReleaseDownloadStalls());
  ASSERT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FINISHED)
      << ::testing::PrintToString(StackCodes());
  // A single entry without a range shows that the client neither reconnected nor resumed.
  EXPECT_EQ(RangesAsked(kLarge), (std::vector<std::string>{"-"}));
  EXPECT_EQ(testsupport::ReadText(LocalPath(kLarge)), Published(kLarge));
}

TEST_F(DownloadTest, ResumeAfterCancelAtSixMebibytes) {
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  m_publisher->SetDownloadFault(kLarge, tools::DownloadFault::Stall, 6 * kMiB);
  ASSERT_EQ(PatchClient::StartPatchDownload(list[1]), PATCH_RESULT_DONE);
  ASSERT_TRUE(RunsUntilStalledAtSixMebibytes());
  PatchClient::RequestCancel();
  // Cleared after the cancel request, so the check below covers what the polling leaves: a cancel
  // ends with its own result and puts no error on the stack.
  Errors::Clear();
  EXPECT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_CANCELLED);
  EXPECT_TRUE(Errors::IsEmpty()) << ::testing::PrintToString(StackCodes());
  // The cancel keeps all bytes received, but only the first 4 MiB form a whole block. The record
  // therefore says nextBlock 1 while the file reaches 2 MiB into the second block.
  EXPECT_EQ(fs::file_size(testsupport::Utf8Path(LocalPath(kLarge))), 6 * kMiB);
  EXPECT_EQ(ReadRecord(kLarge).nextBlock, 1u);

  // Again, served normally: the partial block 4-6 MiB is re-read and the rest asked for.
  m_publisher->SetDownloadFault(kLarge, tools::DownloadFault::None);
  ASSERT_EQ(PatchClient::StartPatchDownload(list[1]), PATCH_RESULT_DONE);
  EXPECT_TRUE(PatchClient::PatchFileExists());
  ASSERT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FINISHED)
      << ::testing::PrintToString(StackCodes());
  // The second request starts at 6291456, which is 6 * 1048576, the length of the kept file and
  // not the block boundary at 4 MiB.
  EXPECT_EQ(RangesAsked(kLarge), (std::vector<std::string>{"-", "bytes=6291456-"}));
  EXPECT_EQ(PatchClient::GetPatchDownload().progress.resumeOffset, 6 * kMiB);
  EXPECT_EQ(testsupport::ReadText(LocalPath(kLarge)), Published(kLarge));
  EXPECT_EQ(ReadRecord(kLarge).nextBlock, 3u);
}

TEST_F(DownloadTest, CorruptBlockThenReplacedPatchWithStaleRecord) {
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  // Byte 70000 lies in the second block, which covers 65536 to 131071. Block 0 passes and block 1
  // fails, hence nextBlock 1 below.
  m_publisher->SetDownloadFault(kSmall, tools::DownloadFault::CorruptBlock, 70000);
  ASSERT_EQ(PatchClient::StartPatchDownload(list[0]), PATCH_RESULT_DONE);
  Errors::Clear();
  EXPECT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FAILED);
  EXPECT_TRUE(Errors::Contains(ERR_DOWNLOAD_BLOCK_HASH)) << ::testing::PrintToString(StackCodes());
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(LocalPath(kSmall))));
  // The failed download removes the patch file but leaves its record, which still tells where it
  // stopped.
  const auto record = ReadRecord(kSmall);
  EXPECT_EQ(record.lastCode, 20495u);
  EXPECT_EQ(record.nextBlock, 1u);

  // The publisher replaces the patch: same name, other bytes. The old record must not be trusted.
  m_publisher->Stop();
  // Length and name stay the same, so only the content, and with it the block hashes, can tell the
  // two patches apart.
  testsupport::WriteText(m_data / kSmall, PatchBytes(200000, 99));
  tools::PublisherProcessOptions options;
  options.program = ORVYN_PUBLISHER_PROGRAM;
  options.dataFolder = m_data.Root();
  m_publisher = std::make_unique<tools::PublisherProcess>(options);
  std::string error;
  ASSERT_TRUE(m_publisher->Start(error)) << error;
  // A partial local file of the old patch, as a crash would leave it.
  testsupport::WriteText(LocalPath(kSmall), Published(kSmall).substr(0, 100000) + "old bytes");
  // A new check is needed because `list` still holds the entries made before the replacement.
  const auto fresh = CheckGame();
  ASSERT_EQ(fresh.size(), 2u);
  ASSERT_EQ(PatchClient::StartPatchDownload(fresh[0]), PATCH_RESULT_DONE);
  ASSERT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FINISHED)
      << ::testing::PrintToString(StackCodes());
  // One request without a range: the 100009 bytes on disk were not continued. The earlier corrupt
  // download does not appear, since the new publisher process has its own log.
  EXPECT_EQ(RangesAsked(kSmall), std::vector<std::string>{"-"});
  EXPECT_EQ(testsupport::ReadText(LocalPath(kSmall)), Published(kSmall));
}

// Each row sets one fault, runs a download that must fail, and looks at the error stack and at
// whether a local file remains. The rows share one publisher and one downloads folder.
TEST_F(DownloadTest, FailuresLeaveTheirCodes) {
  struct Case {
    const char* name;
    tools::DownloadFault fault;
    int tokenStatus;
    const char* tokenSuffix;
    // Other codes may stand between these, so a row names only those that identify its failure.
    std::vector<int> expectedInOrder;  // a subsequence of the stack
    bool fileKept;
  };
  const std::vector<Case> cases = {
      {"length mismatch",
       tools::DownloadFault::WrongLength,
       0,
       "",
       {ERR_DOWNLOAD_LENGTH, ERR_DOWNLOAD_RESTARTED},
       false},
      {"416 with hashes",
       tools::DownloadFault::RangeNotSatisfiable,
       0,
       "",
       {416, ERR_DOWNLOAD_SIZE_AFTER_FAILURE},
       false},
      {"reset", tools::DownloadFault::Reset, 0, "", {ERR_DOWNLOAD_SIZE_AFTER_FAILURE}, false},
      {"token refused", tools::DownloadFault::None, 503, "", {503}, false},
      // The answer is taken byte for byte: a line end makes the download URL unusable.
      {"token answer with a line end",
       tools::DownloadFault::None,
       0,
       "\r\n",
       {ERR_DOWNLOAD_OPEN},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto list = CheckGame();
    ASSERT_EQ(list.size(), 2u);
    // The offset of 100000 is passed in every row and lies in the second of the four blocks; rows
    // with fault None have no use for it.
    m_publisher->SetDownloadFault(kSmall, c.fault, 100000);
    m_publisher->SetTokenStatus(c.tokenStatus);
    m_publisher->SetTokenAnswerSuffix(c.tokenSuffix);
    ASSERT_EQ(PatchClient::StartPatchDownload(list[0]), PATCH_RESULT_DONE);
    // Cleared after the start, so the codes compared below come from the polling alone.
    Errors::Clear();
    EXPECT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FAILED);
    const auto codes = StackInts();
    auto at = codes.begin();
    for (int code : c.expectedInOrder) {
      // Each search begins where the last code was found, which is what enforces the order. Once a
      // code is not found, `at` stays at the end and the codes after it fail too.
      at = std::find(at, codes.end(), code);
      EXPECT_NE(at, codes.end()) << code << " in " << ::testing::PrintToString(codes);
    }
    EXPECT_EQ(fs::exists(testsupport::Utf8Path(LocalPath(kSmall))), c.fileKept);
    // The publisher outlives the row, so its settings are put back or they would spill into the
    // next one.
    m_publisher->SetDownloadFault(kSmall, tools::DownloadFault::None);
    m_publisher->SetTokenStatus(0);
    m_publisher->SetTokenAnswerSuffix("");
  }
}

TEST_F(DownloadTest, CancelDuringTheTokenRequest) {
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  m_publisher->SetTokenDelay(std::chrono::milliseconds(3000));
  ASSERT_EQ(PatchClient::StartPatchDownload(list[0]), PATCH_RESULT_DONE);
  // Waits for the second logged request, the token request after the version check. Only then is
  // the cancel certain to fall while its answer is held back.
  testsupport::WaitUntil([&] { return m_publisher->CheckRequests().size() >= 2; });
  PatchClient::RequestCancel();
  Errors::Clear();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_CANCELLED);
  // The answer is delayed by 3000 ms, so ending within 2500 ms shows that the cancel does not wait
  // for it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  EXPECT_TRUE(Errors::IsEmpty()) << ::testing::PrintToString(StackCodes());
  EXPECT_TRUE(m_publisher->FileRequests().empty());
  m_publisher->SetTokenDelay(std::chrono::milliseconds(0));
}

TEST_F(DownloadTest, BootPatchIsCheckedLikeAGamePatch) {
  InitClient("boot", BASE_VERSION_TEXT);
  bool upToDate = true;
  ASSERT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, nullptr, nullptr, 0),
            PATCH_RESULT_DONE);
  const auto list = PatchClient::GetBootVersionCheck().result.patchList;
  ASSERT_EQ(list.size(), 1u);
  const std::string relative = "bootver/D2012.02.01.0000.0000.patch";
  ASSERT_EQ(PatchClient::StartBootPatchDownload(list[0]), PATCH_RESULT_DONE);
  ASSERT_EQ(PollUntilDone(PatchClient::PollBootPatchDownload), PATCH_RESULT_FINISHED)
      << ::testing::PrintToString(StackCodes());
  EXPECT_EQ(testsupport::ReadText(LocalPath(relative)), Published(relative));
  EXPECT_EQ(std::string(PatchClient::GetBootPatchDownload().result.localFilePath.CStr()),
            LocalPath(relative));

  m_publisher->SetDownloadFault(relative, tools::DownloadFault::CorruptBlock, 20000);
  // Both the file and its record must go. With either a complete file or its full record left
  // over, this would not be a download from nothing, and a finished pair would need no request
  // that could meet the fault.
  fs::remove(testsupport::Utf8Path(LocalPath(relative)));
  fs::remove(testsupport::Utf8Path(LocalPath(relative) + ".info"));
  ASSERT_EQ(PatchClient::StartBootPatchDownload(list[0]), PATCH_RESULT_DONE);
  Errors::Clear();
  EXPECT_EQ(PollUntilDone(PatchClient::PollBootPatchDownload), PATCH_RESULT_FAILED);
  EXPECT_TRUE(Errors::Contains(ERR_DOWNLOAD_BLOCK_HASH));
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(LocalPath(relative))));
}

// The download clears other patches and their records out of its own folder, but leaves files of
// other kinds and the folders of other repositories alone.
TEST_F(DownloadTest, SweepKeepsOnlyTheCurrentPair) {
  const auto list = CheckGame();
  ASSERT_EQ(list.size(), 2u);
  const std::string folder = DownloadsFolder() + "/orvynpatch/gamever/patch";
  testsupport::WriteText(folder + "/old.patch", "x");
  testsupport::WriteText(folder + "/old.patch.info", "x");
  testsupport::WriteText(folder + "/notes.txt", "x");
  testsupport::WriteText(DownloadsFolder() + "/orvynpatch/other/patch/keep.patch", "x");
  ASSERT_EQ(PatchClient::StartPatchDownload(list[0]), PATCH_RESULT_DONE);
  ASSERT_EQ(PollUntilDone(PatchClient::PollPatchDownload), PATCH_RESULT_FINISHED);
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(folder + "/old.patch")));
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(folder + "/old.patch.info")));
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(folder + "/notes.txt")));
  EXPECT_TRUE(
      fs::exists(testsupport::Utf8Path(DownloadsFolder() + "/orvynpatch/other/patch/keep.patch")));
}

}  // namespace
}  // namespace orvyn::patch::testing
