#include "patch/client/download_resume_policy.h"

#include <algorithm>
#include <limits>

namespace orvyn::patch {
namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > kMax64 - b ? kMax64 : a + b;
}
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMax64 / a)
    return kMax64;
  return a * b;
}

}  // namespace

bool ResumeRecordMatchesEntry(const DownloadResumeRecord& stored,
                              const DownloadResumeRecord& entry) {
  if (stored.recordSize != DownloadResumeRecord::SIZE || stored.hasHashes != entry.hasHashes ||
      stored.totalSize != entry.totalSize || stored.hashBlockSize != entry.hashBlockSize ||
      stored.hashCount != entry.hashCount || stored.nextBlock > entry.hashCount) {
    return false;
  }
  const auto count = static_cast<std::size_t>(
      std::min<std::uint64_t>(entry.hashCount, DownloadResumeRecord::MAX_HASHES));
  for (std::size_t i = 0; i < count; ++i) {
    if (stored.digests[i] != entry.digests[i])
      return false;
  }
  return true;
}

ResumePlan PlanResume(const DownloadResumeRecord& stored, const DownloadResumeRecord& entry,
                      std::uint64_t localSize, std::int64_t now) {
  const std::uint64_t total = entry.totalSize;
  const std::uint64_t blockSize = entry.hashBlockSize;
  ResumePlan plan;
  plan.nextBlock = stored.nextBlock;
  plan.attemptCount = SaturatingAdd(stored.attemptCount, 1);
  // The last block may be short: once it is verified the file is verified to its end, not beyond.
  plan.resumeOffset = std::min(SaturatingMultiply(blockSize, stored.nextBlock), total);
  const std::uint64_t resumeAt = plan.resumeOffset;

  auto decide = [&](ResumeAction action) {
    plan.action = action;
    return plan;
  };
  // A record of another patch (or of another list of its blocks) says nothing about this file.
  if (!ResumeRecordMatchesEntry(stored, entry))
    return decide(ResumeAction::Restart);
  // A stamp in the future counts as fresh, as it always has.
  const std::int64_t stamp = static_cast<std::int64_t>(std::min<std::uint64_t>(
      stored.timeStamp, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  const std::int64_t age = now - stamp;
  if (age > RECORD_MAX_AGE_SECONDS || plan.attemptCount > MAX_ATTEMPTS)
    return decide(ResumeAction::Restart);
  if (resumeAt > RESUME_LIMIT || localSize > RESUME_LIMIT || total < resumeAt ||
      total < localSize) {
    return decide(ResumeAction::Restart);
  }
  if (stored.lastCode == DownloadResumeRecord::LAST_CODE_BLOCK_FAILED) {
    // The blocks before the failed one must all be in the file, or the gap would pass as verified.
    if (localSize < resumeAt)
      return decide(ResumeAction::Restart);
    return decide(ResumeAction::ContinueAtFailedBlock);
  }
  if (localSize == total) {
    // A file of full length counts only once every block of it has been verified.
    if (entry.hasHashes != 1 || entry.hashCount == 0 || stored.nextBlock >= entry.hashCount)
      return decide(ResumeAction::AlreadyComplete);
    return decide(ResumeAction::CheckRemainingBlocks);
  }
  // A file shorter than its verified blocks leaves a gap that would pass as verified.
  if (localSize < resumeAt)
    return decide(ResumeAction::Restart);
  // Bytes behind the verified blocks are hashed again only while they stay inside one block;
  // more are dropped, the verified ones kept.
  if (localSize - resumeAt >= blockSize)
    return decide(ResumeAction::CutBackToVerified);
  return decide(ResumeAction::ContinueAfterPartialBlock);
}

}  // namespace orvyn::patch
