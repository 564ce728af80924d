/*
 * Implements the Blowfish key schedule and block-by-block encryption and decryption without
 * chaining, so equal blocks give equal results under one key. Init must run first, as it fills the
 * P-array and S-boxes that the pair functions read. After that the context is only read, and
 * EncryptBlocks and DecryptBlocks pass their pair function to one shared loop that loads,
 * transforms and stores each block.
 */
#include "foundation/codec/blowfish_context.h"

#include <cstring>
#include <utility>

#include "foundation/codec/blowfish_tables.h"

namespace orvyn::foundation {

namespace {

// Built with shifts, so neither the host's byte order nor the alignment matters: bytes 01 02 03 04
// give 0x04030201.
uint32_t LoadLittle(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

void StoreLittle(unsigned char* bytes, uint32_t value) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
  bytes[2] = static_cast<unsigned char>(value >> 16);
  bytes[3] = static_cast<unsigned char>(value >> 24);
}

// F(x) of the cipher: the four S-box entries picked by the bytes of x, most significant first.
uint32_t RoundFunction(const BlowfishContext& context, uint32_t x) {
  const auto& box = context.s;
  // The additions wrap modulo 2^32, as the cipher requires, and their order with the xor matters.
  return ((box[0][x >> 24] + box[1][(x >> 16) & 0xFF]) ^ box[2][(x >> 8) & 0xFF]) +
         box[3][x & 0xFF];
}

// The copy comes first so that the loop can work in place, and memmove lets the two ranges
// overlap. With length 20 the loop handles offsets 0 and 8, then stops because 16 + 8 exceeds 20,
// leaving 4 bytes as copied.
template <typename PairFunction>
void ForEachBlock(const void* source, void* destination, size_t length, PairFunction cipher) {
  if (source != destination && length != 0) {
    std::memmove(destination, source, length);
  }
  auto* bytes = static_cast<unsigned char*>(destination);
  for (size_t offset = 0; offset + 8 <= length; offset += 8) {
    uint32_t left = LoadLittle(bytes + offset);
    uint32_t right = LoadLittle(bytes + offset + 4);
    cipher(&left, &right);
    StoreLittle(bytes + offset, left);
    StoreLittle(bytes + offset + 4, right);
  }
}

}  // namespace

void BlowfishContext::EncryptPair(uint32_t* left, uint32_t* right) const {
  uint32_t l = *left;
  uint32_t r = *right;
  for (int i = 0; i < 16; ++i) {
    l ^= p[i];
    r ^= RoundFunction(*this, l);
    std::swap(l, r);
  }
  // Undoes the swap of the sixteenth round, since the final two subkeys apply to the unswapped
  // halves.
  std::swap(l, r);
  r ^= p[16];
  l ^= p[17];
  *left = l;
  *right = r;
}

void BlowfishContext::DecryptPair(uint32_t* left, uint32_t* right) const {
  uint32_t l = *left;
  uint32_t r = *right;
  // Same network with the subkeys taken backwards: 17 down to 2 here, then 1 and 0 after the loop.
  for (int i = 17; i > 1; --i) {
    l ^= p[i];
    r ^= RoundFunction(*this, l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= p[1];
  l ^= p[0];
  *left = l;
  *right = r;
}

void BlowfishContext::Init(BlowfishContext* context, const void* key, size_t key_length) {
  std::memcpy(context->p, kBlowfishInitialP, sizeof context->p);
  std::memcpy(context->s, kBlowfishInitialS, sizeof context->s);

  const auto* key_bytes = static_cast<const unsigned char*>(key);
  size_t next = 0;
  // An empty key (outside the contract) leaves the P-array unkeyed instead of over-reading.
  for (uint32_t& word : context->p) {
    if (key_length == 0) {
      break;
    }
    uint32_t data = 0;
    for (int k = 0; k < 4; ++k) {
      // Key bytes enter most significant first, unlike the block halves; a three-byte key A B C
      // gives the words ABCA, BCAB, CABC and so on.
      data = (data << 8) | key_bytes[next];
      next = next + 1 == key_length ? 0 : next + 1;
    }
    word ^= data;
  }

  // The pair runs on from the P-array into the S-boxes without being reset, and each encryption
  // already uses the entries replaced before it. Changing the order of these loops would therefore
  // yield a different key schedule.
  uint32_t left = 0;
  uint32_t right = 0;
  for (int i = 0; i < 18; i += 2) {
    context->EncryptPair(&left, &right);
    context->p[i] = left;
    context->p[i + 1] = right;
  }
  for (auto& box : context->s) {
    for (int i = 0; i < 256; i += 2) {
      context->EncryptPair(&left, &right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

void BlowfishContext::EncryptBlocks(const BlowfishContext* context, const void* source,
                                    void* destination, size_t length) {
  ForEachBlock(source, destination, length,
               [context](uint32_t* l, uint32_t* r) { context->EncryptPair(l, r); });
}

void BlowfishContext::DecryptBlocks(const BlowfishContext* context, const void* source,
                                    void* destination, size_t length) {
  ForEachBlock(source, destination, length,
               [context](uint32_t* l, uint32_t* r) { context->DecryptPair(l, r); });
}

}  // namespace orvyn::foundation
