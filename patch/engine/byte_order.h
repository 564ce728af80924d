/*
 * Reads and writes unsigned integers one byte at a time with shifts, so the result depends neither
 * on the host's byte order nor on the pointer's alignment. The 64-bit functions are built from two
 * 32-bit halves, and the block-field pair picks the order by platform id. No length is checked:
 * the caller provides the two, four or eight bytes.
 */
#pragma once
// Little- and big-endian field access on byte buffers.

#include <cstdint>

namespace orvyn::patch {

inline uint16_t LoadBe16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t LoadBe32(const uint8_t* p) {
  // Widened before the shift, because a byte of 0x80 or more moved up 24 bits would not fit a
  // signed int.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint64_t LoadBe64(const uint8_t* p) {
  return (uint64_t{LoadBe32(p)} << 32) | LoadBe32(p + 4);
}
inline uint32_t LoadLe32(const uint8_t* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}
inline uint64_t LoadLe64(const uint8_t* p) {
  return (uint64_t{LoadLe32(p + 4)} << 32) | LoadLe32(p);
}
inline void StoreBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void StoreBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void StoreBe64(uint8_t* p, uint64_t v) {
  StoreBe32(p, static_cast<uint32_t>(v >> 32));
  StoreBe32(p + 4, static_cast<uint32_t>(v));
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLe64(uint8_t* p, uint64_t v) {
  StoreLe32(p, static_cast<uint32_t>(v));
  StoreLe32(p + 4, static_cast<uint32_t>(v >> 32));
}
// Block headers are big-endian only for platform id 1.
inline uint32_t LoadBlockField(const uint8_t* p, int platformId) {
  // Any other id, -1 included, reads little-endian: bytes 00 00 00 80 give 0x80 for id 1 and
  // 0x80000000 otherwise.
  return platformId == 1 ? LoadBe32(p) : LoadLe32(p);
}
inline void StoreBlockField(uint8_t* p, uint32_t v, int platformId) {
  if (platformId == 1) {
    StoreBe32(p, v);
  } else {
    StoreLe32(p, v);
  }
}

}  // namespace orvyn::patch
