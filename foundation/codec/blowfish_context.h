#pragma once

#include <cstddef>
#include <cstdint>

namespace orvyn::foundation {

// Blowfish with the standard initial tables. Each 8-byte block is read and written as two
// little-endian 32-bit halves: a block here equals the published cipher's block after the
// bytes of each 4-byte half are reversed, before and after.
struct BlowfishContext {
  uint32_t p[18];
  uint32_t s[4][256];

  // Sets the context up for a key of at least one byte; the key repeats cyclically.
  static void Init(BlowfishContext* context, const void* key, size_t key_length);
  // Copies length bytes from source to destination when they differ, then enciphers the
  // whole 8-byte blocks of the destination in place; a tail of length mod 8 bytes stays as
  // copied.
  static void EncryptBlocks(const BlowfishContext* context, const void* source, void* destination,
                            size_t length);
  static void DecryptBlocks(const BlowfishContext* context, const void* source, void* destination,
                            size_t length);

  void EncryptPair(uint32_t* left, uint32_t* right) const;
  void DecryptPair(uint32_t* left, uint32_t* right) const;
};

}  // namespace orvyn::foundation
