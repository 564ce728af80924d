/*
 * Drives PatchDownloader directly, without the client around it, to pin down when a partial file
 * is continued, cut back or fetched from zero. A test lays a local file and a resume record on
 * disk, starts a downloader whose clock is fixed, and compares the Range header the server
 * received, the final file and the record written back. The pump has to be running on the open
 * session before a download starts. Both server and downloader work from the same patch bytes,
 * which also supply the block hashes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "patch/client/http_client_updater.h"
#include "patch/client/http_game_patch_downloader.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/patch_downloader.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"
#include "tools/publisher/publisher_data.h"
#include "tools/testserver/test_server.h"

namespace orvyn::patch::testing {

using testsupport::TempFolder;
namespace {

namespace Errors = foundation::ErrorCodeStack;
namespace fs = std::filesystem;

constexpr std::uint64_t kBlock = 65536;
// This comes to 326680 bytes in five blocks, the last holding 64536.
constexpr std::uint64_t kSize = 5 * kBlock - 1000;  // the last block is short
// The downloaders get this as their clock, so the age of a record is exact and does not depend on
// when the test runs.
constexpr std::int64_t kNow = 1800000000;
constexpr std::uint64_t kBlockFailed = DownloadResumeRecord::LAST_CODE_BLOCK_FAILED;

// The resume rules, played on one downloader over a loopback file server.
class DownloaderResumeTest : public ::testing::Test {
 protected:
  // The hashes are taken from the very file the server hands out, so an unaltered download must
  // pass. The local path follows from the URL: "/pv/F.patch" ends up as
  // "orvynpatch/pv/patch/F.patch" below the user folder.
  void SetUp() override {
    m_bytes = tools::TestServer::PatternBody(kSize, 3);
    testsupport::WriteText(m_served / "pv/F.patch", m_bytes);
    m_server.SetFileRoot(m_served.Root());
    ASSERT_TRUE(m_server.Start());
    ASSERT_TRUE(m_session.Open({"test", "", ""}));
    m_pump.SetSession(&m_session);
    ASSERT_TRUE(m_pump.Start(0, 0));
    std::string hashes;
    std::uint64_t size = 0;
    ASSERT_TRUE(tools::PublisherData::HashFile(m_served / "pv/F.patch", kBlock, size, hashes));
    PatchListEntry entry;
    entry.patchSize = size;
    entry.hashBlockSize = kBlock;
    entry.hashList = Utf8String(hashes.c_str());
    ASSERT_TRUE(FillResumeRecordFromEntry(entry, m_entryRecord));
    m_request.patchUrl = Utf8String((m_server.BaseUrl() + "/pv/F.patch").c_str());
    m_request.uniqueId = "id";
    m_request.downloadFolder = Utf8String(m_user.Root().c_str());
    m_local = m_user / "orvynpatch/pv/patch/F.patch";
  }

  // The pump works on the session, so it stops before the session is closed; the server goes last.
  void TearDown() override {
    m_pump.Stop();
    m_session.Close();
    m_server.Stop();
  }

  // One download to its end; the Range header asked ("-" for none, "" for no request).
  bool Run(PatchDownloader& downloader, std::string& range, PatchDownloadResult& result) {
    // The server's log grows over a whole test. Comparing counts keeps a request from an earlier
    // run from being taken for one of this run.
    const auto before = m_server.RequestCount();
    // When the start is refused, `range` and `result` are left as the caller passed them.
    if (!downloader.Start(m_request, true, &m_entryRecord))
      return false;
    testsupport::WaitUntil([&] { return !downloader.IsBusy(); }, std::chrono::seconds(30));
    const bool finished = downloader.Finish(result);
    const auto requests = m_server.Requests();
    range = m_server.RequestCount() == before ? "" : "-";
    if (m_server.RequestCount() > before) {
      // Looks at the last request only, so if a run sends several, the range reported is that of
      // the final one.
      for (const auto& [name, value] : requests.back().headers) {
        if (name == "Range")
          range = value;
      }
    }
    return finished;
  }

  void WriteRecord(std::uint64_t nextBlock, std::int64_t stamp, std::uint64_t attempts,
                   std::uint64_t lastCode = 0) {
    // Starts from the entry's record so that sizes and hashes match the patch; only the progress
    // fields differ, and a refusal to resume can then be put down to them.
    DownloadResumeRecord record = m_entryRecord;
    record.nextBlock = nextBlock;
    record.timeStamp = static_cast<std::uint64_t>(stamp);
    record.attemptCount = attempts;
    record.lastCode = lastCode;
    const auto bytes = record.Serialize();
    testsupport::WriteText(m_local + ".info",
                           std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  // Deserialize gets no length, so call this only where a whole record is known to be on disk.
  DownloadResumeRecord StoredRecord() const {
    const std::string bytes = testsupport::ReadText(m_local + ".info");
    return DownloadResumeRecord::Deserialize(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  }

  TempFolder m_served;
  TempFolder m_user{
      "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC "
      "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80"};  // in Japanese, with a blank
  std::string m_bytes;
  std::string m_local;
  tools::TestServer m_server;
  net::HttpSession m_session;
  // Declared after the session it points to, so it is destroyed before it.
  HttpClientUpdater m_pump;
  DownloadResumeRecord m_entryRecord;
  PatchDownloadRequest m_request;
};

TEST_F(DownloaderResumeTest, ResumeRules) {
  struct Case {
    const char* name;
    std::uint64_t localBytes;  // of the right data, then as noted
    bool record;
    std::uint64_t nextBlock;
    std::int64_t stamp;
    std::uint64_t attempts;
    std::uint64_t lastCode;
    std::string range;            // asked; "" when nothing was asked
    // Goes up by one when the local data is kept, even if nothing is asked, and is 0 when the
    // download starts over.
    std::uint64_t attemptsAfter;  // in the record afterwards
  };
  // The expected offsets follow from the 65536-byte blocks. In the first row the file has 2 *
  // 65536 + 100 = 131172 bytes with two blocks verified, so the 100 bytes are kept and the request
  // starts behind them. With 3 * 65536 + 100 bytes, 65636 lie past the verified end, more than one
  // block, so the file is cut back to 131072. The failed block that starts at 131072 in a file of
  // only 130972 bytes leads to a start from zero.
  const std::vector<Case> cases = {
      {"inside block 2", 2 * kBlock + 100, true, 2, kNow - 10, 3, 0, "bytes=131172-", 4},
      {"on a block boundary: empty re-hash", 2 * kBlock, true, 2, kNow - 10, 0, 0, "bytes=131072-",
       1},
      {"record a day and a second old", 2 * kBlock + 100, true, 2, kNow - 86401, 3, 0, "-", 0},
      {"time stamp in the future", 2 * kBlock + 100, true, 2, kNow + 5000, 3, 0, "bytes=131172-",
       4},
      {"65th attempt", 2 * kBlock + 100, true, 2, kNow - 10, 64, 0, "-", 0},
      {"more than a block past the verified ones: cut back to them", 3 * kBlock + 100, true, 2,
       kNow - 10, 0, 0, "bytes=131072-", 1},
      {"blocks past the verified ones, one byte short of the patch", kSize - 1, true, 1, kNow - 10,
       5, 0, "bytes=65536-", 6},
      {"a failed block continues at its start", 3 * kBlock + 100, true, 2, kNow - 10, 0,
       kBlockFailed, "bytes=131072-", 1},
      // The blocks the record counts as verified are not all in the file: nothing of it is trusted.
      {"a failed block past the end of the file", 2 * kBlock - 100, true, 2, kNow - 10, 0,
       kBlockFailed, "-", 0},
      {"complete and verified: nothing asked", kSize, true, 5, kNow - 10, 0, 0, "", 1},
      {"full length, last blocks unverified but right", kSize, true, 3, kNow - 10, 0, 0, "", 1},
      {"no record: overwritten from 0", 3 * kBlock, false, 0, 0, 0, 0, "-", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file and record of the row before, which the "no record" row in particular
    // depends on.
    fs::remove_all(testsupport::Utf8Path(m_user / "orvynpatch"));
    testsupport::WriteText(m_local, m_bytes.substr(0, c.localBytes));
    if (c.record)
      WriteRecord(c.nextBlock, c.stamp, c.attempts, c.lastCode);
    // Pieces of 50000 bytes are smaller than a block, so hashing a full block has to carry on
    // across pieces.
    PatchDownloader downloader(
        m_session, [] { return kNow; }, 50000);
    std::string range;
    PatchDownloadResult result;
    Errors::Clear();
    EXPECT_TRUE(Run(downloader, range, result))
        << ::testing::PrintToString(downloader.GetErrorList());
    EXPECT_EQ(range, c.range);
    EXPECT_EQ(testsupport::ReadText(m_local), m_bytes);
    EXPECT_TRUE(result.success);
    const auto stored = StoredRecord();
    // However the row began, it ends with all five blocks counted and the record stamped with the
    // fixed clock.
    EXPECT_EQ(stored.nextBlock, 5u);
    EXPECT_EQ(stored.attemptCount, c.attemptsAfter);
    EXPECT_EQ(stored.timeStamp, static_cast<std::uint64_t>(kNow));
  }
}

// A download killed while its flushes ran ahead of the record leaves a file blocks longer than the
// record counts: the verified blocks are kept, the rest is cut away before anything is asked.
TEST_F(DownloaderResumeTest, AFileRunningPastItsVerifiedBlocksIsCutBackToThem) {
  // The file is 196908 bytes long, but only the first 65536 are patch data. The rest is filler
  // that would spoil the result if any of it were kept.
  testsupport::WriteText(m_local, m_bytes.substr(0, kBlock) + std::string(2 * kBlock + 300, 'j'));
  WriteRecord(1, kNow - 10, 2);
  tools::TestResponse silent;
  silent.body = m_bytes;
  silent.honourRanges = true;
  // The server sends no body bytes, so the file size seen after the start is the work of the cut
  // alone and not of newly received data.
  silent.stallAfter = 0;
  m_server.SetResponse("/pv/F.patch", silent);
  {
    PatchDownloader downloader(m_session, [] { return kNow; });
    ASSERT_TRUE(downloader.Start(m_request, true, &m_entryRecord));
    // Checked right after Start returns, without waiting: the cut and the raised attempt count are
    // already on disk by then.
    EXPECT_EQ(fs::file_size(testsupport::Utf8Path(m_local)), kBlock);
    EXPECT_EQ(StoredRecord().nextBlock, 1u);
    EXPECT_EQ(StoredRecord().attemptCount, 3u);
    // The first downloader is cancelled, waited for and destroyed at the end of this scope before
    // a second one works on the same file.
    downloader.Cancel();
    testsupport::WaitUntil([&] { return !downloader.IsBusy(); }, std::chrono::seconds(20));
    PatchDownloadResult result;
    downloader.Finish(result);
  }
  tools::TestResponse whole;
  whole.body = m_bytes;
  whole.honourRanges = true;
  m_server.SetResponse("/pv/F.patch", whole);
  PatchDownloader downloader(m_session, [] { return kNow; });
  std::string range;
  PatchDownloadResult result;
  EXPECT_TRUE(Run(downloader, range, result));
  // The cancelled attempt lost nothing: the second run continues from the same verified block.
  EXPECT_EQ(range, "bytes=65536-");
  EXPECT_TRUE(testsupport::ReadText(m_local) == m_bytes);
  EXPECT_EQ(StoredRecord().nextBlock, 5u);
}

TEST_F(DownloaderResumeTest, AFullLengthFileWithABadTailIsFetchedAgain) {
  std::string damaged = m_bytes;
  // Byte 262149 lies in block 4, which the record, with three blocks verified, does not vouch for.
  // XOR with a non-zero value is certain to change it.
  damaged[4 * kBlock + 5] ^= 0x55;
  testsupport::WriteText(m_local, damaged);
  WriteRecord(3, kNow - 10, 0);
  PatchDownloader downloader(m_session, [] { return kNow; });
  std::string range;
  PatchDownloadResult result;
  EXPECT_TRUE(Run(downloader, range, result));
  // The whole patch is asked for again, not just the bad block. Compare the table row where the
  // unverified tail is right and no request is made.
  EXPECT_EQ(range, "-");
  EXPECT_EQ(testsupport::ReadText(m_local), m_bytes);
}

TEST_F(DownloaderResumeTest, WithoutResumeNothingIsKeptOrChecked) {
  // The old file is 50 bytes longer than the patch, so the comparison below would also notice a
  // leftover tail.
  testsupport::WriteText(m_local, std::string(kSize + 50, 'z'));
  PatchDownloader downloader(m_session, [] { return kNow; });
  // Run is not used here because it passes the entry's record and asks for resuming.
  ASSERT_TRUE(downloader.Start(m_request, false, nullptr));
  testsupport::WaitUntil([&] { return !downloader.IsBusy(); }, std::chrono::seconds(30));
  PatchDownloadResult result;
  EXPECT_TRUE(downloader.Finish(result));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(testsupport::ReadText(m_local), m_bytes) << "created anew";
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(m_local + ".info")));
}

// While the data still flows (here it stalls after three and a bit blocks) the record already
// counts the verified blocks, and at no moment does it count a block the file does not hold.
TEST_F(DownloaderResumeTest, TheRecordFollowsTheVerifiedBlocksWhileTheDataFlows) {
  tools::TestResponse stalling;
  stalling.body = m_bytes;
  // The stall comes at byte 216608, 20000 bytes into the fourth block, so three blocks can be
  // verified and no more.
  stalling.stallAfter = 3 * kBlock + 20000;
  m_server.SetResponse("/pv/F.patch", stalling);
  PatchDownloader downloader(
      m_session, [] { return kNow; }, 10000);
  ASSERT_TRUE(downloader.Start(m_request, true, &m_entryRecord));
  std::uint64_t counted = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (counted < 3 && std::chrono::steady_clock::now() < deadline) {
    // The record is read before the file, and the order matters: the file grows meanwhile, so
    // reading it first could make a correct record seem to run ahead.
    const std::string record = testsupport::ReadText(m_local + ".info");
    // The record may not be there yet or not be whole, so any other size is passed over and read
    // again in the next round.
    if (record.size() == DownloadResumeRecord::SIZE) {
      counted =
          DownloadResumeRecord::Deserialize(reinterpret_cast<const std::uint8_t*>(record.data()))
              .nextBlock;
      // The cap is for the short last block: five blocks would be 327680 bytes, 1000 more than the
      // patch has.
      const std::uint64_t covered = std::min<std::uint64_t>(counted * kBlock, kSize);
      const std::string local = testsupport::ReadText(m_local);
      ASSERT_GE(local.size(), covered) << "record counts " << counted << " blocks";
      ASSERT_EQ(local.compare(0, covered, m_bytes, 0, covered), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(counted, 3u);
  downloader.Cancel();
  testsupport::WaitUntil([&] { return !downloader.IsBusy(); }, std::chrono::seconds(20));
  PatchDownloadResult result;
  downloader.Finish(result);
  // Cancelling does not add the unfinished fourth block to the count.
  EXPECT_EQ(StoredRecord().nextBlock, 3u);
  EXPECT_EQ(testsupport::ReadText(m_local).compare(0, 3 * kBlock, m_bytes, 0, 3 * kBlock), 0);
}

// A bad block stops the download and is recorded as failed after the good ones, whether the
// blocks are checked beside the download (two pieces fit the buffer) or in line with it.
TEST_F(DownloaderResumeTest, ABadBlockIsRecordedAfterTheGoodOnes) {
  struct Case {
    const char* name;
    // The buffer is set against pieces of 10000 bytes: a buffer of 10000 holds just one, which
    // forces the checks in line with the download.
    std::size_t bufferSize;
  } cases[] = {{"two pieces", PatchDownloader::BUFFER_SIZE}, {"one piece", 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(testsupport::Utf8Path(m_user / "orvynpatch"));
    tools::TestResponse corrupt;
    corrupt.body = m_bytes;
    // Byte 131372 lies in block 2, so blocks 0 and 1 pass and the record must stop at nextBlock 2
    // in both modes.
    corrupt.corruptOffset = 2 * kBlock + 300;
    m_server.SetResponse("/pv/F.patch", corrupt);
    PatchDownloader downloader(
        m_session, [] { return kNow; }, 10000, c.bufferSize);
    std::string range;
    PatchDownloadResult result;
    // Passes if Finish returns false or if the result is marked as not successful; the error list
    // and the record below then tell the cause.
    EXPECT_FALSE(Run(downloader, range, result) && result.success);
    const auto& codes = downloader.GetErrorList();
    EXPECT_NE(std::find(codes.begin(), codes.end(), ERR_DOWNLOAD_BLOCK_HASH), codes.end())
        << ::testing::PrintToString(codes);
    const auto stored = StoredRecord();
    EXPECT_EQ(stored.lastCode, DownloadResumeRecord::LAST_CODE_BLOCK_FAILED);
    EXPECT_EQ(stored.nextBlock, 2u);
  }
}

// Each setup is refused by Start itself, with its own code on the error stack and before any
// folder is made.
TEST_F(DownloaderResumeTest, RefusedSetups) {
  DownloadResumeRecord zeroBlocks = m_entryRecord;
  // A block size of zero would leave the patch without a usable division into blocks.
  zeroBlocks.hashBlockSize = 0;
  PatchDownloader downloader(m_session, [] { return kNow; });
  Errors::Clear();
  EXPECT_FALSE(downloader.Start(m_request, true, &zeroBlocks));
  EXPECT_EQ(Errors::Last(), ERR_DOWNLOAD_BAD_HASH);

  // Here the buffer is just 1024 bytes for pieces of the default size, while the record is a good
  // one, so the refusal comes from the buffer.
  PatchDownloader small(
      m_session, [] { return kNow; }, PatchDownloader::PIECE_SIZE, 1024);
  Errors::Clear();
  EXPECT_FALSE(small.Start(m_request, true, &m_entryRecord));
  EXPECT_EQ(Errors::Last(), ERR_DOWNLOAD_CREATE);

  PatchDownloadRequest outside = m_request;
  // The ".." stands where the folder name is taken from the URL, so accepting it would lead out of
  // the download folder.
  outside.patchUrl = Utf8String((m_server.BaseUrl() + "/../F.patch").c_str());
  Errors::Clear();
  EXPECT_FALSE(downloader.Start(outside, true, &m_entryRecord));
  EXPECT_EQ(Errors::Last(), ERR_PATCH_FILE_OPEN);
  // Checked once at the end for all three refusals, as the user folder starts without this
  // subfolder.
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(m_user / "orvynpatch")));
}

}  // namespace
}  // namespace orvyn::patch::testing
