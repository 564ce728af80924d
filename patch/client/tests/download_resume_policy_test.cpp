/*
 * Pins down how PlanResume decides what to do with a partly downloaded patch file. It compares the
 * stored record with one made from the current patch entry, then weighs the local file size, the
 * record's age and its attempt count. The tests build both records from EntryRecord, so that they
 * agree unless a case changes something, and pass a fixed current time. The main table covers each
 * action and its limits; the other two tests cover the size limit for resuming and arithmetic at
 * the top of the 64-bit range.
 */
#include "patch/client/download_resume_policy.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orvyn::patch {
namespace {

constexpr std::uint64_t kBlock = 65536;
constexpr std::uint64_t kBlocks = 5;
// This is 326,680 bytes: four blocks of 65,536 and a last one of 64,536.
constexpr std::uint64_t kSize = kBlocks * kBlock - 1000;  // the last block is short
constexpr std::int64_t kNow = 1800000000;

DownloadResumeRecord EntryRecord() {
  DownloadResumeRecord entry;
  entry.hasHashes = 1;
  entry.hashBlockSize = kBlock;
  entry.totalSize = kSize;
  entry.hashCount = kBlocks;
  // Each block gets its own fill byte, 0x10 to 0x14, so no two digests are equal.
  for (std::uint64_t i = 0; i < kBlocks; ++i)
    entry.digests[i].fill(static_cast<std::uint8_t>(0x10 + i));
  return entry;
}

// A record as the last download left it: the entry's blocks with its own progress.
DownloadResumeRecord Stored(std::uint64_t nextBlock, std::int64_t stamp = kNow - 10,
                            std::uint64_t attempts = 0, std::uint64_t lastCode = 0) {
  // Starting from the entry's own record makes the size, hash count and digest comparisons
  // succeed, which leaves progress, age, attempts and last code to decide the plan.
  DownloadResumeRecord stored = EntryRecord();
  stored.nextBlock = nextBlock;
  stored.timeStamp = static_cast<std::uint64_t>(stamp);
  stored.attemptCount = attempts;
  stored.lastCode = lastCode;
  return stored;
}

constexpr std::uint64_t kFailed = DownloadResumeRecord::LAST_CODE_BLOCK_FAILED;

TEST(PlanResume, Rules) {
  struct Case {
    const char* name;
    DownloadResumeRecord stored;
    std::uint64_t localSize;
    ResumeAction action;
    // Expected for Restart as well. The offset follows the entry's block size and not the stored
    // one: in the "another block size" row the record says 32,768, yet two blocks still give
    // 131,072.
    std::uint64_t resumeOffset;
  };
  // Changes one field of a record that has two verified blocks. In the rows with 2 * kBlock + 100
  // local bytes the unchanged record would continue, so the changed field alone causes the
  // restart.
  auto other = [](auto change) {
    DownloadResumeRecord stored = Stored(2);
    change(stored);
    return stored;
  };
  // Rows come in pairs around a limit. With two blocks verified, 196,607 local bytes still
  // continue while 196,608, a whole block more than verified, are cut back. An age of 86,400
  // seconds is accepted and 86,401 is not; 63 stored attempts make this the 64th and pass, 64 do
  // not. A stored block failure changes the first rule: surplus bytes no longer matter, as long as
  // the file reaches the start of the failed block.
  const Case cases[] = {
      {"inside the block after the verified ones", Stored(2), 2 * kBlock + 100,
       ResumeAction::ContinueAfterPartialBlock, 2 * kBlock},
      {"on a block boundary", Stored(2), 2 * kBlock, ResumeAction::ContinueAfterPartialBlock,
       2 * kBlock},
      {"one byte short of the next boundary", Stored(2), 3 * kBlock - 1,
       ResumeAction::ContinueAfterPartialBlock, 2 * kBlock},
      {"a whole block past the verified ones", Stored(2), 3 * kBlock,
       ResumeAction::CutBackToVerified, 2 * kBlock},
      {"blocks past the verified ones, one byte short of the patch", Stored(1), kSize - 1,
       ResumeAction::CutBackToVerified, kBlock},
      {"blocks past none verified", Stored(0), 3 * kBlock + 5, ResumeAction::CutBackToVerified, 0},
      {"a whole block past, a day and a second old", Stored(2, kNow - 86401), 3 * kBlock,
       ResumeAction::Restart, 2 * kBlock},
      {"a whole block past, 65th attempt", Stored(2, kNow - 10, 64), 3 * kBlock,
       ResumeAction::Restart, 2 * kBlock},
      {"a whole block past, another patch size", other([](auto& r) { r.totalSize = kSize + 1; }),
       3 * kBlock, ResumeAction::Restart, 2 * kBlock},
      {"shorter than the verified blocks", Stored(2), 2 * kBlock - 1, ResumeAction::Restart,
       2 * kBlock},
      {"a day old", Stored(2, kNow - 86400), 2 * kBlock + 100,
       ResumeAction::ContinueAfterPartialBlock, 2 * kBlock},
      {"a day and a second old", Stored(2, kNow - 86401), 2 * kBlock + 100, ResumeAction::Restart,
       2 * kBlock},
      {"stamped in the future", Stored(2, kNow + 5000), 2 * kBlock + 100,
       ResumeAction::ContinueAfterPartialBlock, 2 * kBlock},
      {"64th attempt", Stored(2, kNow - 10, 63), 2 * kBlock + 100,
       ResumeAction::ContinueAfterPartialBlock, 2 * kBlock},
      {"65th attempt", Stored(2, kNow - 10, 64), 2 * kBlock + 100, ResumeAction::Restart,
       2 * kBlock},
      {"a failed block continues at its start", Stored(2, kNow - 10, 0, kFailed), 3 * kBlock + 100,
       ResumeAction::ContinueAtFailedBlock, 2 * kBlock},
      {"a failed block with the file ending at it", Stored(2, kNow - 10, 0, kFailed), 2 * kBlock,
       ResumeAction::ContinueAtFailedBlock, 2 * kBlock},
      {"a failed block past the end of the file", Stored(2, kNow - 10, 0, kFailed),
       2 * kBlock - 100, ResumeAction::Restart, 2 * kBlock},
      {"full length, every block verified", Stored(kBlocks), kSize, ResumeAction::AlreadyComplete,
       kSize},
      {"full length, last blocks unverified", Stored(3), kSize, ResumeAction::CheckRemainingBlocks,
       3 * kBlock},
      {"longer than the patch", Stored(2), kSize + 1, ResumeAction::Restart, 2 * kBlock},
      {"more verified blocks than the entry has", other([](auto& r) { r.nextBlock = kBlocks + 1; }),
       kSize, ResumeAction::Restart, kSize},
      {"another patch size", other([](auto& r) { r.totalSize = kSize + 1; }), 2 * kBlock + 100,
       ResumeAction::Restart, 2 * kBlock},
      {"another block size", other([](auto& r) { r.hashBlockSize = kBlock / 2; }), 2 * kBlock + 100,
       ResumeAction::Restart, 2 * kBlock},
      {"another digest", other([](auto& r) { r.digests[4][19] ^= 1; }), 2 * kBlock + 100,
       ResumeAction::Restart, 2 * kBlock},
      {"another hash count", other([](auto& r) { r.hashCount = kBlocks - 1; }), 2 * kBlock + 100,
       ResumeAction::Restart, 2 * kBlock},
      {"a record of another size", other([](auto& r) { r.recordSize = 5199; }), 2 * kBlock + 100,
       ResumeAction::Restart, 2 * kBlock},
      {"a record without hashes", other([](auto& r) { r.hasHashes = 0; }), 2 * kBlock + 100,
       ResumeAction::Restart, 2 * kBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResumePlan plan = PlanResume(c.stored, EntryRecord(), c.localSize, kNow);
    EXPECT_EQ(plan.action, c.action);
    // The offset is capped at the patch size: five verified blocks would give 327,680, but the
    // plan says 326,680 because the last block is short.
    EXPECT_EQ(plan.resumeOffset, c.resumeOffset);
    // These two hold for every action, Restart included: the plan passes the stored block number
    // on unchanged and counts the present attempt.
    EXPECT_EQ(plan.nextBlock, c.stored.nextBlock);
    EXPECT_EQ(plan.attemptCount, c.stored.attemptCount + 1);
  }
}

TEST(PlanResume, PastTheResumeLimitTheFileStartsAgain) {
  // A patch of 1.6 GB in 16 MiB blocks; the limit is 1,500,000,000 bytes.
  constexpr std::uint64_t block = 16777216;
  DownloadResumeRecord entry;
  entry.hasHashes = 1;
  entry.hashBlockSize = block;
  entry.totalSize = 1600000000;
  // Rounds up, so the short last block is counted too: 1,600,000,000 bytes make 96 blocks.
  entry.hashCount = (entry.totalSize + block - 1) / block;
  struct Case {
    std::uint64_t nextBlock;
    std::uint64_t localSize;
    ResumeAction action;
  };
  // In the second row the file ends 6,827,777 bytes past block 89, less than one block, so without
  // the limit it would continue. The third row has only ten surplus bytes and restarts for the
  // same reason.
  const Case cases[] = {
      {89, 89 * block + 10, ResumeAction::ContinueAfterPartialBlock},  // 1,493,172,224 + 10
      {89, RESUME_LIMIT + 1, ResumeAction::Restart},
      {90, 90 * block + 10, ResumeAction::Restart},  // verified up to 1,509,949,440
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nextBlock);
    DownloadResumeRecord stored = entry;
    stored.nextBlock = c.nextBlock;
    stored.timeStamp = kNow;
    EXPECT_EQ(PlanResume(stored, entry, c.localSize, kNow).action, c.action);
  }
}

TEST(PlanResume, CountsSaturate) {
  DownloadResumeRecord entry = EntryRecord();
  // Three blocks of this size do not fit in 64 bits, so the plain product would wrap.
  entry.hashBlockSize = std::numeric_limits<std::uint64_t>::max() / 2;
  DownloadResumeRecord stored = entry;
  stored.nextBlock = 3;
  stored.timeStamp = kNow;
  // Adding one to this count would wrap to 0 and make an exhausted record look new.
  stored.attemptCount = std::numeric_limits<std::uint64_t>::max();
  const ResumePlan plan = PlanResume(stored, entry, 0, kNow);
  EXPECT_EQ(plan.action, ResumeAction::Restart);
  EXPECT_EQ(plan.resumeOffset, kSize);  // the product saturates, then stops at the patch size
  EXPECT_EQ(plan.attemptCount, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace orvyn::patch
