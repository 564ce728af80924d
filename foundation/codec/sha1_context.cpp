/*
 * Turns a message fed in pieces into its SHA-1 digest, with the compression function passed in so
 * that every path runs the same bookkeeping. Input adds to the bit count, tops up a partly filled
 * block, compresses whole blocks where they lie and keeps the rest. The first Result pads and
 * compresses that rest; later ones only write out intermediate_hash again. Reset must come first,
 * since the fields have no initial values.
 */
#include "foundation/codec/sha1_context.h"

#include <algorithm>
#include <cstring>

#include "foundation/codec/sha1_compress.h"

namespace orvyn::foundation {

void Sha1Context::Reset() {
  intermediate_hash[0] = 0x67452301u;
  intermediate_hash[1] = 0xEFCDAB89u;
  intermediate_hash[2] = 0x98BADCFEu;
  intermediate_hash[3] = 0x10325476u;
  intermediate_hash[4] = 0xC3D2E1F0u;
  length_low = 0;
  length_high = 0;
  block_index = 0;
  computed = 0;
  corrupted = 0;
}

namespace sha1_detail {

namespace {

// The bytes stay in the block after compression and only the index goes back, so Pad has to
// overwrite the whole block it builds next.
void ProcessBlock(Sha1Context& context, CompressFunction compress) {
  compress(context.intermediate_hash, context.block, 1);
  context.block_index = 0;
}

void Pad(Sha1Context& context, CompressFunction compress) {
  uint8_t* block = context.block;
  int32_t& block_index = context.block_index;
  // The 0x80 byte and the eight length bytes must fit: 55 + 1 + 8 = 64. At 56 the marker still
  // goes in, zeros fill bytes 57 to 63, and a second block carries the length.
  if (block_index > 55) {
    block[block_index++] = 0x80;
    std::memset(block + block_index, 0, 64 - static_cast<size_t>(block_index));
    ProcessBlock(context, compress);
    std::memset(block, 0, 56);
  } else {
    block[block_index++] = 0x80;
    std::memset(block + block_index, 0, 56 - static_cast<size_t>(block_index));
  }
  for (int i = 0; i < 4; ++i) {
    block[56 + i] = static_cast<uint8_t>(context.length_high >> (24 - 8 * i));
    block[60 + i] = static_cast<uint8_t>(context.length_low >> (24 - 8 * i));
  }
  ProcessBlock(context, compress);
}

}  // namespace

int InputThrough(Sha1Context& context, CompressFunction compress, const void* data,
                 uint32_t length) {
  uint32_t& length_low = context.length_low;
  uint32_t& length_high = context.length_high;
  int32_t& block_index = context.block_index;
  int32_t& corrupted = context.corrupted;
  uint8_t* block = context.block;
  if (length == 0) {
    return SHA1_SUCCESS;
  }
  if (data == nullptr) {
    return SHA1_NULL;
  }
  if (context.computed != 0) {
    corrupted = SHA1_STATE_ERROR;
    return SHA1_STATE_ERROR;
  }
  if (corrupted != 0) {
    return corrupted;
  }

  // The bit count may reach 2^64 inside this call: the byte that gets it there is still
  // taken, the rest are skipped and the context is corrupted from then on.
  const uint64_t bits = (uint64_t{length_high} << 32) | length_low;
  // With bits 16 short of 2^64, ~bits is 15, 15 >> 3 is 1, and one more gives 2 bytes.
  const uint64_t bytes_to_wrap = (~bits >> 3) + 1;  // (2^64 - bits) / 8, bits being whole bytes
  uint32_t taken = length;
  bool overflow = false;
  if (bytes_to_wrap <= length) {
    taken = static_cast<uint32_t>(bytes_to_wrap);
    overflow = true;
  }
  const uint64_t new_bits = bits + uint64_t{taken} * 8;
  length_low = static_cast<uint32_t>(new_bits);
  length_high = static_cast<uint32_t>(new_bits >> 32);

  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t remaining = taken;
  // Input too short to fill the block leaves remaining at 0, so the steps below run only with the
  // block empty and may store a tail from its start.
  if (block_index != 0) {
    const size_t fill = std::min<size_t>(remaining, 64 - static_cast<size_t>(block_index));
    std::memcpy(block + block_index, bytes, fill);
    block_index += static_cast<int32_t>(fill);
    bytes += fill;
    remaining -= fill;
    if (block_index == 64) {
      ProcessBlock(context, compress);
    }
  }
  if (remaining >= 64) {
    const size_t whole = remaining / 64;
    compress(context.intermediate_hash, bytes, whole);
    bytes += whole * 64;
    remaining -= whole * 64;
  }
  if (remaining != 0) {
    std::memcpy(block, bytes, remaining);
    block_index = static_cast<int32_t>(remaining);
  }
  // Set last, so the call that reaches the limit still reports success.
  if (overflow) {
    corrupted = SHA1_NULL;
  }
  return SHA1_SUCCESS;
}

int ResultThrough(Sha1Context& context, CompressFunction compress, uint8_t* digest) {
  if (digest == nullptr) {
    return SHA1_NULL;
  }
  if (context.corrupted != 0) {
    return context.corrupted;
  }
  // The digest stays in intermediate_hash, and computed keeps a second call from padding and
  // compressing over it.
  if (context.computed == 0) {
    Pad(context, compress);
    std::memset(context.block, 0, sizeof context.block);
    context.length_low = 0;
    context.length_high = 0;
    context.computed = 1;
  }
  for (int i = 0; i < kSha1DigestSize; ++i) {
    // Most significant byte first: i = 5 takes word 1 shifted right by 8 * (3 - 1) = 16, its
    // second byte.
    digest[i] = static_cast<uint8_t>(context.intermediate_hash[i >> 2] >> (8 * (3 - (i & 3))));
  }
  return SHA1_SUCCESS;
}

}  // namespace sha1_detail

int Sha1Context::Input(const void* data, uint32_t length) {
  return sha1_detail::InputThrough(*this, sha1_detail::ChosenCompress(), data, length);
}

int Sha1Context::Result(uint8_t* digest) {
  return sha1_detail::ResultThrough(*this, sha1_detail::ChosenCompress(), digest);
}

void Sha1Context::PadMessage() {
  sha1_detail::Pad(*this, sha1_detail::ChosenCompress());
}

void Sha1Context::ProcessMessageBlock() {
  sha1_detail::ProcessBlock(*this, sha1_detail::ChosenCompress());
}

}  // namespace orvyn::foundation
