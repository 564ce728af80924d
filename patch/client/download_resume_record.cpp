/*
 * Converts the resume record to and from its fixed byte layout: ten 64-bit numbers, then the
 * digest slots. Both directions go through a field list in the same order, and that order is the
 * file format, so a change to one list must be made in the other too.
 */
#include "patch/client/download_resume_record.h"

#include <algorithm>
#include <cstring>

namespace orvyn::patch {

namespace {

// Ten numbers of 8 bytes; with 256 digests of 20 bytes behind them, 80 + 5,120 gives the 5,200 of
// SIZE.
constexpr std::size_t kDigestsOffset = 80;

void PutU64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetU64(const std::uint8_t* in) {
  std::uint64_t value = 0;
  // Starts at the last byte, the highest: 0x50, 0x14 and six zeros read as 0x1450, which is 5,200.
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | in[i];
  return value;
}

}  // namespace

std::array<std::uint8_t, DownloadResumeRecord::SIZE> DownloadResumeRecord::Serialize() const {
  std::array<std::uint8_t, SIZE> bytes{};
  const std::uint64_t fields[] = {hasHashes, recordSize, hashBlockSize, nextBlock,    totalSize,
                                  lastCode,  hashCount,  timeStamp,     attemptCount, 0};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    PutU64(bytes.data() + 8 * i, fields[i]);
  // Keeps the copy inside both arrays; hashCount itself was written uncapped, and slots past the
  // count stay zero.
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(hashCount, MAX_HASHES));
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(bytes.data() + kDigestsOffset + i * DIGEST_SIZE, digests[i].data(), DIGEST_SIZE);
  }
  return bytes;
}

// The caller must supply SIZE readable bytes, as every slot is read whatever the count says.
DownloadResumeRecord DownloadResumeRecord::Deserialize(const std::uint8_t* bytes) {
  DownloadResumeRecord record;
  std::uint64_t* fields[] = {&record.hasHashes, &record.recordSize, &record.hashBlockSize,
                             &record.nextBlock, &record.totalSize,  &record.lastCode,
                             &record.hashCount, &record.timeStamp,  &record.attemptCount,
                             &record.reserved};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    *fields[i] = GetU64(bytes + 8 * i);
  record.hashCount = std::min<std::uint64_t>(record.hashCount, MAX_HASHES);
  for (std::size_t i = 0; i < MAX_HASHES; ++i) {
    std::memcpy(record.digests[i].data(), bytes + kDigestsOffset + i * DIGEST_SIZE, DIGEST_SIZE);
  }
  return record;
}

}  // namespace orvyn::patch
