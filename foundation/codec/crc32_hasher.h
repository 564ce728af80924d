#pragma once

#include <cstdint>

namespace orvyn::foundation {

// A running CRC-32 (the zlib/PNG polynomial), fed piece by piece.
class Crc32Hasher {
 public:
  Crc32Hasher() = default;
  // The CRC-32 of the bytes, or 0 for a null pointer.
  Crc32Hasher(const void* data, uint32_t length);
  virtual ~Crc32Hasher() = default;

  void Reset() { m_value = 0; }
  // Continues the CRC over the bytes and returns it; a null pointer resets it to 0.
  uint32_t Update(const void* data, uint32_t length);
  uint32_t GetValue() const { return m_value; }
  // Continues the CRC over `length` bytes whose own CRC-32 (started from 0) is `following`, as if
  // they had been fed: bytes hashed elsewhere need not be hashed again.
  uint32_t Join(uint32_t following, uint32_t length);

 private:
  uint32_t m_value = 0;
};

}  // namespace orvyn::foundation
