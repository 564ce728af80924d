#pragma once
// The resume record kept beside a partly downloaded patch file (its path + ".info"): 5,200 bytes,
// every number an unsigned 64-bit little-endian value, then 256 SHA-1 slots.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvyn::patch {

struct DownloadResumeRecord {
  static constexpr std::size_t SIZE = 5200;
  static constexpr std::size_t MAX_HASHES = 256;
  static constexpr std::size_t DIGEST_SIZE = 20;
  static constexpr std::uint64_t LAST_CODE_BLOCK_FAILED = 20495;

  std::uint64_t hasHashes = 0;
  std::uint64_t recordSize = SIZE;
  std::uint64_t hashBlockSize = 0;
  std::uint64_t nextBlock = 0;
  std::uint64_t totalSize = 0;
  std::uint64_t lastCode = 0;
  std::uint64_t hashCount = 0;
  std::uint64_t timeStamp = 0;
  std::uint64_t attemptCount = 0;
  std::uint64_t reserved = 0;
  std::array<std::array<std::uint8_t, DIGEST_SIZE>, MAX_HASHES> digests{};

  void Clear() {
    *this = DownloadResumeRecord{};
    recordSize = 0;
  }
  std::array<std::uint8_t, SIZE> Serialize() const;
  // Reads the 5,200 bytes; a hash count above 256 is taken as 256.
  static DownloadResumeRecord Deserialize(const std::uint8_t* bytes);
};

}  // namespace orvyn::patch
