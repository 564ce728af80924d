/*
 * Builds archive images for tests piece by piece: the chained calls append to a body, and Finish
 * puts a header in front of it. Offsets count from the start of the finished archive, so they are
 * 16 more than positions in the body. Sizes and counts can be given freely through the low-level
 * calls, which lets a test build malformed archives as well as valid ones.
 */
#include "configbackup/archive/tests/archive_bytes.h"

#include <zlib.h>

#include <cstdio>

#include "configbackup/archive/archive_format.h"

namespace orvyn::configbackup::testing {

// 'size' goes in as the worst-case room that compressBound allows and comes back as the real
// length, to which the string is then cut.
std::string Zlib(std::string_view contents, int level) {
  uLongf size = compressBound(contents.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(contents.data()), contents.size(), level);
  out.resize(size);
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  // Room for a space, two digits and the terminating null. The first byte gets no space, so 0x0A
  // and 0xFF give "0A FF".
  char piece[4];
  for (unsigned char c : bytes) {
    std::snprintf(piece, sizeof piece, out.empty() ? "%02X" : " %02X", c);
    out += piece;
  }
  return out;
}

ArchiveBytes& ArchiveBytes::U32(uint32_t value) {
  uint8_t bytes[4];
  PutU32(bytes, value);
  m_body.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return *this;
}

ArchiveBytes& ArchiveBytes::U64(uint64_t value) {
  uint8_t bytes[8];
  PutU64(bytes, value);
  m_body.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return *this;
}

ArchiveBytes& ArchiveBytes::Raw(std::string_view bytes) {
  m_body.append(bytes);
  return *this;
}

// Writes each UTF-16 unit low byte first whatever the host's byte order: 0x0141 becomes 41 01.
ArchiveBytes& ArchiveBytes::NameBytes(std::u16string_view name, bool terminate) {
  for (char16_t unit : name) {
    m_body.push_back(static_cast<char>(unit & 0xFF));
    m_body.push_back(static_cast<char>(unit >> 8));
  }
  if (terminate)
    m_body.append(2, '\0');
  return *this;
}

ArchiveBytes& ArchiveBytes::Record(std::string_view data) {
  U32(static_cast<uint32_t>(data.size()));
  return Raw(data);
}

ArchiveBytes& ArchiveBytes::FileRecord(const ArchiveFile& file) {
  U64(file.times.creation).U64(file.times.lastAccess).U64(file.times.lastWrite);
  // The length is in bytes and includes the two-byte terminator, so the name "ab" is stored with
  // (2 + 1) * 2 = 6.
  U32(static_cast<uint32_t>((file.name.size() + 1) * 2)).NameBytes(file.name);
  // A missing file is a bare length of 0. An existing empty file differs from it, because even
  // empty contents compress to a zlib stream of several bytes.
  return file.missing ? U32(0) : Record(Zlib(file.contents));
}

// The end offset is not known until the files are appended, so a 0 holds its place and is patched
// afterwards. On an empty body the field sits after 8 + 8 + 4 = 20 bytes, which is archive offset
// 36; with no files it receives 40.
ArchiveBytes& ArchiveBytes::Character(FileTime newest, uint64_t id,
                                      const std::vector<ArchiveFile>& files) {
  U64(newest).U64(id).U32(static_cast<uint32_t>(files.size()));
  const size_t endAt = Offset();
  U32(0);
  for (const ArchiveFile& file : files)
    FileRecord(file);
  return PatchU32(endAt, static_cast<uint32_t>(Offset()));
}

// Overwrites four bytes in place without changing the body's length. The offset must be at least
// 16, as the header is not part of the body yet.
ArchiveBytes& ArchiveBytes::PatchU32(size_t offset, uint32_t value) {
  uint8_t bytes[4];
  PutU32(bytes, value);
  m_body.replace(offset - 16, 4, reinterpret_cast<const char*>(bytes), 4);
  return *this;
}

std::string ArchiveBytes::Finish(uint16_t characters, uint16_t commons) const {
  ArchiveHeader header;
  header.totalSize = static_cast<uint32_t>(Offset());
  // Sums the body bytes alone, not the header. The unsigned type matters: as a signed char, 0xFF
  // would subtract 1 instead of adding 255.
  for (unsigned char c : m_body)
    header.checksum += c;
  // Both counts are taken as given and not compared with what was appended.
  header.commonCount = commons;
  header.characterCount = characters;
  uint8_t bytes[ARCHIVE_HEADER_SIZE];
  EncodeArchiveHeader(header, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + m_body;
}

}  // namespace orvyn::configbackup::testing
