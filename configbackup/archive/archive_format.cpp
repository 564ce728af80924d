/*
 * Moves numbers to and from byte buffers one byte at a time, so neither the processor's byte order
 * nor the buffer's alignment matters. The header functions place the five fields with these
 * helpers, at the same offsets in both directions, so a layout change must be made in both.
 */
#include "configbackup/archive/archive_format.h"

namespace orvyn::configbackup {

void PutU16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutU64(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t GetU16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

// Starts at the highest byte and shifts the earlier ones up: 01 02 00 00 gives 0x0201, or 513.
uint32_t GetU32(const uint8_t* in) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | in[i];
  return value;
}

uint64_t GetU64(const uint8_t* in) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | in[i];
  return value;
}

void EncodeArchiveHeader(const ArchiveHeader& header, uint8_t (&bytes)[ARCHIVE_HEADER_SIZE]) {
  PutU32(bytes, header.magic);
  PutU32(bytes + 4, header.totalSize);
  PutU32(bytes + 8, header.checksum);
  PutU16(bytes + 12, header.commonCount);
  PutU16(bytes + 14, header.characterCount);
}

// Only unpacks the fields; ReadArchiveHeader compares them with the file.
ArchiveHeader DecodeArchiveHeader(const uint8_t (&bytes)[ARCHIVE_HEADER_SIZE]) {
  ArchiveHeader header;
  header.magic = GetU32(bytes);
  header.totalSize = GetU32(bytes + 4);
  header.checksum = GetU32(bytes + 8);
  header.commonCount = GetU16(bytes + 12);
  header.characterCount = GetU16(bytes + 14);
  return header;
}

}  // namespace orvyn::configbackup
