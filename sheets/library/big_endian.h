#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvyn::sheets {

// Sheet files store integers big-endian and cells at any byte position, so every read goes
// through memcpy and an explicit byte order.
inline uint16_t ReadBe16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t ReadBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline uint64_t ReadBe64(const uint8_t* p) {
  return (static_cast<uint64_t>(ReadBe32(p)) << 32) | ReadBe32(p + 4);
}

template <typename T>
inline T LoadUnaligned(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

template <typename T>
inline void StoreUnaligned(uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof(T));
}

}  // namespace orvyn::sheets
