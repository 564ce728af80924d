#pragma once
// What a download does with the resume record found beside a partly fetched patch file: a pure
// decision over the stored record, the record made from the patch list entry, the size of the
// file on the disk and the current time, so the rules read and test without a server.

#include <cstdint>

#include "patch/client/download_resume_record.h"

namespace orvyn::patch {

enum class ResumeAction {
  // Nothing of the file is trusted: it is truncated and fetched from its first byte.
  Restart,
  // The last try stopped at a failed block: the file continues at the start of that block.
  ContinueAtFailedBlock,
  // The verified blocks end inside the file: the bytes after them are hashed again from the disk
  // and the file continues at its end.
  ContinueAfterPartialBlock,
  // The file runs a block or more past the verified blocks (their record is written only once
  // they are on the disk, so a download that was killed often leaves it so): it is cut back to
  // where they end and continues there.
  CutBackToVerified,
  // The file has its full length and every block of it is verified: nothing is fetched.
  AlreadyComplete,
  // The file has its full length but some blocks are unverified: they are checked from the disk,
  // and a block that fails means a restart.
  CheckRemainingBlocks,
};

struct ResumePlan {
  ResumeAction action = ResumeAction::Restart;
  // Where the verified blocks end (never past the patch size); the file continues here unless the
  // action says otherwise.
  std::uint64_t resumeOffset = 0;
  // The stored record's count of verified blocks, and its attempts with this one counted.
  std::uint64_t nextBlock = 0;
  std::uint64_t attemptCount = 0;
};

// Past these a partial file is fetched again from its first byte.
inline constexpr std::uint64_t RESUME_LIMIT = 1500000000;
inline constexpr std::int64_t RECORD_MAX_AGE_SECONDS = 86400;
inline constexpr std::uint64_t MAX_ATTEMPTS = 64;

// True when the stored record describes the same patch (size, block size and every digest) as
// the entry's, with no more verified blocks than the entry has.
bool ResumeRecordMatchesEntry(const DownloadResumeRecord& stored,
                              const DownloadResumeRecord& entry);

// localSize is the size of the patch file on the disk; now is in seconds, as the record's stamp.
ResumePlan PlanResume(const DownloadResumeRecord& stored, const DownloadResumeRecord& entry,
                      std::uint64_t localSize, std::int64_t now);

}  // namespace orvyn::patch
