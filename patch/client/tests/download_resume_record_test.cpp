/*
 * Covers the resume record in its two forms: the fixed byte layout it is saved in, and the fields
 * filled from a patch list entry. The first test writes a record, looks at single bytes and reads
 * it back. The second feeds hash lists to FillResumeRecordFromEntry and checks both its result and
 * the error code it leaves.
 */
#include "patch/client/download_resume_record.h"

#include <gtest/gtest.h>

#include "foundation/errors/error_code_stack.h"
#include "patch/client/http_game_patch_downloader.h"
#include "patch/client/patch_client_errors.h"

namespace orvyn::patch {
namespace {

namespace Errors = foundation::ErrorCodeStack;

TEST(DownloadResumeRecordTest, LayoutIsLittleEndianFieldsThenDigests) {
  DownloadResumeRecord record;
  record.hasHashes = 1;
  record.hashBlockSize = 0x0102030405060708ull;
  record.nextBlock = 2;
  record.totalSize = 300;
  record.lastCode = 20495;
  record.hashCount = 2;
  record.timeStamp = 1700000000;
  record.attemptCount = 7;
  record.digests[0].fill(0xAA);
  record.digests[1].fill(0xBB);
  record.digests[2].fill(0xCC);  // beyond the hash count: written as zeros
  const auto bytes = record.Serialize();
  ASSERT_EQ(bytes.size(), 5200u);
  EXPECT_EQ(bytes[0], 1);
  // The test never sets the record size, so 5200 is what a new record carries by default.
  EXPECT_EQ(bytes[8], 0x50);  // 5200 = 0x1450
  EXPECT_EQ(bytes[9], 0x14);
  // Bytes 16 to 23 hold the block size, lowest byte first: 0x08 at the start and 0x01 at the end.
  EXPECT_EQ(bytes[16], 0x08);
  EXPECT_EQ(bytes[23], 0x01);
  EXPECT_EQ(bytes[40], 20495 & 0xFF);
  EXPECT_EQ(bytes[64], 7);
  // Digests start at byte 80 and lie 20 bytes apart. Room for 256 of them gives 80 + 256 * 20 =
  // 5200.
  EXPECT_EQ(bytes[80], 0xAA);
  EXPECT_EQ(bytes[100], 0xBB);
  EXPECT_EQ(bytes[120], 0);
  const auto back = DownloadResumeRecord::Deserialize(bytes.data());
  EXPECT_EQ(back.hashBlockSize, record.hashBlockSize);
  EXPECT_EQ(back.timeStamp, record.timeStamp);
  EXPECT_EQ(back.digests[1], record.digests[1]);
}

TEST(DownloadResumeRecordTest, HashListOfAnEntry) {
  const std::string digest = "00112233445566778899aabbccddeeff00112233";
  auto list = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += (i ? "," : "") + digest;
    return text;
  };
  struct Case {
    const char* name;
    std::string hashes;
    std::uint64_t blockSize;
    int code;  // 0: accepted
  };
  const Case cases[] = {
      {"256 digests", list(256), 4096, 0},
      {"257 digests", list(257), 4096, ERR_DOWNLOAD_TOO_MANY_HASHES},
      {"empty list", "", 4096, ERR_DOWNLOAD_BAD_HASH},
      {"short digest", digest.substr(0, 39), 4096, ERR_DOWNLOAD_BAD_HASH},
      {"not hexadecimal", "g" + digest.substr(1), 4096, ERR_DOWNLOAD_BAD_HASH},
      {"empty piece", digest + ",", 4096, ERR_DOWNLOAD_BAD_HASH},
      {"characters after the 40th ignored", digest + "zz", 4096, 0},
      {"blocks of 0 bytes", digest, 0, ERR_DOWNLOAD_BAD_HASH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Errors::Clear();
    PatchListEntry entry;
    entry.hashList = Utf8String(c.hashes.c_str());
    entry.hashBlockSize = c.blockSize;
    entry.patchSize = 1000;
    DownloadResumeRecord record;
    EXPECT_EQ(FillResumeRecordFromEntry(entry, record), c.code == 0);
    // After Clear the last code reads as 0, so an accepted list must also leave no error behind.
    EXPECT_EQ(Errors::Last(), c.code);
  }
  PatchListEntry upper;
  PatchListEntry lower;
  upper.hashList = "00112233445566778899AABBCCDDEEFF00112233";
  lower.hashList = Utf8String(digest.c_str());
  // Any size but 0 would do here, since a block size of 0 is refused above.
  upper.hashBlockSize = lower.hashBlockSize = 1;
  DownloadResumeRecord a;
  DownloadResumeRecord b;
  ASSERT_TRUE(FillResumeRecordFromEntry(upper, a));
  ASSERT_TRUE(FillResumeRecordFromEntry(lower, b));
  EXPECT_EQ(a.digests[0], b.digests[0]);
  // The 40 digits become 20 bytes in reading order, so the last pair, "33", lands at index 19.
  EXPECT_EQ(a.digests[0][19], 0x33);
}

}  // namespace
}  // namespace orvyn::patch
