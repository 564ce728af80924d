#pragma once

#include <cstdint>

#include "foundation/codec/sha1_compress.h"

namespace orvyn::foundation {

// Result codes of Sha1Context::Input and Sha1Context::Result.
enum Sha1Result : int {
  SHA1_SUCCESS = 0,
  SHA1_NULL = 1,         // a null argument; also the sticky code of a bit count past 2^64
  SHA1_STATE_ERROR = 3,  // input after the digest was finished
};

inline constexpr int kSha1DigestSize = 20;

// SHA-1 with RFC 3174's context and result codes. Whole blocks are compressed straight from
// the caller's data; only a partial block is kept between calls.
struct Sha1Context {
  uint32_t intermediate_hash[5];
  uint32_t length_low;   // message length in bits, low word
  uint32_t length_high;  // and high word
  int32_t block_index;   // bytes held in block, 0 to 63
  uint8_t block[64];
  int32_t computed;   // 1 once the digest is finished
  int32_t corrupted;  // 0, or the code every later call answers with until Reset

  // Must be called before the first input.
  void Reset();
  int Input(const void* data, uint32_t length);
  // Finishes the digest on the first call; every call writes the same 20 bytes.
  int Result(uint8_t* digest);

  void PadMessage();
  void ProcessMessageBlock();
};

namespace sha1_detail {

// Sha1Context::Input and Sha1Context::Result through the given compression in place of the
// process's chosen one: the tests and the benchmarks run every path the processor has this way.
int InputThrough(Sha1Context& context, CompressFunction compress, const void* data,
                 uint32_t length);
int ResultThrough(Sha1Context& context, CompressFunction compress, uint8_t* digest);

}  // namespace sha1_detail

}  // namespace orvyn::foundation
