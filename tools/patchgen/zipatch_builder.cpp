/*
 * Collects patch commands as tagged chunks in memory and turns them into the bytes of a patch
 * file. The public methods lay out a payload and hand it on, the ARPK ones through Command, until
 * Raw appends it to the shared chunk list. Build puts the magic in front and serializes the chunks
 * in the order they were added, so the caller must add the header first and the end chunk last;
 * nothing here checks that. Numbers appended here are big-endian, while block contents follow the
 * platform id given to the encoder.
 */
#include "tools/patchgen/zipatch_builder.h"

#include <zlib.h>

#include <cstring>

#include "foundation/files/safe_file_write.h"
#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/byte_order.h"
#include "patch/engine/zipatch_format.h"

namespace orvyn::tools {

// High byte first: 0x1234 is appended as 12 34. The cast drops the upper bits.
void AppendBe16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void AppendBe32(Bytes& out, uint32_t v) {
  // The shift count must be signed, as the loop ends when it falls below zero.
  for (int s = 24; s >= 0; s -= 8)
    out.push_back(static_cast<uint8_t>(v >> s));
}
void AppendBe64(Bytes& out, uint64_t v) {
  AppendBe32(out, static_cast<uint32_t>(v >> 32));
  AppendBe32(out, static_cast<uint32_t>(v));
}

// The tag must have at least four characters; only the first four are used. The 12 extra bytes are
// size, tag and CRC, so a 4-byte payload makes a 16-byte chunk whose size field says 4.
Bytes SerializeChunk(const std::string& tag, const Bytes& payload) {
  Bytes out;
  out.reserve(payload.size() + 12);
  AppendBe32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), tag.begin(), tag.begin() + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  // Starts behind the size field: the CRC covers the tag and the payload, not the size.
  uLong crc = crc32(0L, out.data() + 4, static_cast<uInt>(4 + payload.size()));
  AppendBe32(out, static_cast<uint32_t>(crc));
  return out;
}

Bytes EncodeBlocks(const Bytes& plain, int platformId) {
  uint64_t length = 0;
  // The first pass has no output buffer and only finds the length; the second fills a buffer of
  // that length. Both need the same input and platform id.
  patch::CompressBlocks(plain.data(), plain.size(), nullptr, &length, platformId);
  Bytes out(length);
  patch::CompressBlocks(plain.data(), plain.size(), out.data(), &length, platformId);
  return out;
}

// Size and CRC are not computed yet, so a payload edited through Chunks() still gets matching ones
// in Build.
ZiPatchBuilder& ZiPatchBuilder::Raw(const std::string& tag, const Bytes& payload) {
  m_chunks.push_back({tag, payload});
  return *this;
}

// Fields not set here stay zero. The version takes a single byte, the two other values four bytes
// each.
ZiPatchBuilder& ZiPatchBuilder::Header(int version, uint32_t itemCount, uint32_t repositoryId) {
  Bytes payload(patch::ZIPATCH_HEADER_SIZE, 0);
  payload[2] = static_cast<uint8_t>(version);
  patch::StoreBe32(payload.data() + 8, itemCount);
  patch::StoreBe32(payload.data() + 32, repositoryId);
  return Raw("FHDR", payload);
}

ZiPatchBuilder& ZiPatchBuilder::Apfs(uint64_t first, uint64_t second) {
  Bytes payload;
  AppendBe64(payload, first);
  AppendBe64(payload, second);
  AppendBe32(payload, 0);
  return Raw("APFS", payload);
}

ZiPatchBuilder& ZiPatchBuilder::Aply(uint32_t option, uint32_t value) {
  Bytes payload;
  AppendBe32(payload, option);
  AppendBe32(payload, 4);
  AppendBe32(payload, value);
  return Raw("APLY", payload);
}

// The length counts the path without a terminator, unlike the one in FileCommand. For "movie" the
// payload is 4 + 5 + 8 = 17 bytes.
static Bytes PathPayload(const std::string& path) {
  Bytes payload;
  AppendBe32(payload, static_cast<uint32_t>(path.size()));
  payload.insert(payload.end(), path.begin(), path.end());
  payload.resize(payload.size() + 8, 0);
  return payload;
}

ZiPatchBuilder& ZiPatchBuilder::Adir(const std::string& path) {
  return Raw("ADIR", PathPayload(path));
}
ZiPatchBuilder& ZiPatchBuilder::Deld(const std::string& path) {
  return Raw("DELD", PathPayload(path));
}

ZiPatchBuilder& ZiPatchBuilder::Command(char letter, const Bytes& headerAfterPrefix,
                                        const Bytes& data, const uint8_t stored[3]) {
  Bytes payload;
  // The 8 covers this size field, the letter and the three bytes after it, so the value equals the
  // length of the whole payload and must grow with anything added to the prefix.
  uint32_t size = static_cast<uint32_t>(8 + headerAfterPrefix.size() + data.size());
  AppendBe32(payload, size);
  payload.push_back(static_cast<uint8_t>(letter));
  for (int i = 0; i < 3; ++i)
    payload.push_back(stored == nullptr ? 0 : stored[i]);
  payload.insert(payload.end(), headerAfterPrefix.begin(), headerAfterPrefix.end());
  payload.insert(payload.end(), data.begin(), data.end());
  return Raw("ARPK", payload);
}

// These 20 bytes are shared by the 'A', 'D' and 'E' commands, so a change in order or width
// affects all three.
static Bytes BlockHeader(uint16_t category, uint16_t sub, uint32_t fileNumber, uint32_t blockOffset,
                         uint32_t blockCount, uint32_t clearCount) {
  Bytes h;
  AppendBe16(h, category);
  AppendBe16(h, sub);
  AppendBe32(h, fileNumber);
  AppendBe32(h, blockOffset);
  AppendBe32(h, blockCount);
  AppendBe32(h, clearCount);
  return h;
}

ZiPatchBuilder& ZiPatchBuilder::AddData(uint16_t category, uint16_t sub, uint32_t fileNumber,
                                        uint32_t blockOffset, const Bytes& blocks,
                                        uint32_t clearCount) {
  // The count comes from the data: 4,096 bytes give 32 blocks. A size that is no multiple of 128
  // would be rounded down here while all its bytes still went into the payload.
  return Command('A',
                 BlockHeader(category, sub, fileNumber, blockOffset,
                             static_cast<uint32_t>(blocks.size() / 128), clearCount),
                 blocks);
}

ZiPatchBuilder& ZiPatchBuilder::DeleteData(uint16_t category, uint16_t sub, uint32_t fileNumber,
                                           uint32_t blockOffset, uint32_t blockCount) {
  return Command('D', BlockHeader(category, sub, fileNumber, blockOffset, blockCount, 0), {});
}

ZiPatchBuilder& ZiPatchBuilder::ExpandData(uint16_t category, uint16_t sub, uint32_t fileNumber,
                                           uint32_t blockOffset, uint32_t blockCount) {
  return Command('E', BlockHeader(category, sub, fileNumber, blockOffset, blockCount, 0), {});
}

ZiPatchBuilder& ZiPatchBuilder::DataHeader(uint16_t category, uint16_t sub, uint32_t fileNumber,
                                           char headerKind, const Bytes& header, char fileKind) {
  Bytes h;
  AppendBe16(h, category);
  AppendBe16(h, sub);
  AppendBe32(h, fileNumber);
  // The two kinds travel in the prefix bytes behind the letter, not in the header fields. With
  // 1,024 header bytes the command is 8 + 8 + 1024 = 1,040 bytes long.
  uint8_t stored[3] = {static_cast<uint8_t>(fileKind), static_cast<uint8_t>(headerKind), 0};
  return Command('H', h, header, stored);
}

// The operation goes into the first prefix byte, so an operation 'A' or 'D' here is apart from the
// command letters 'A' and 'D'.
ZiPatchBuilder& ZiPatchBuilder::FileCommand(char operation, const std::string& path,
                                            uint64_t offset, uint16_t expansionId,
                                            const Bytes& content) {
  Bytes h;
  AppendBe64(h, offset);
  AppendBe64(h, 0);
  // Counts the terminating zero appended below: readme.txt gives 11. The two must change together,
  // since the content starts right behind that zero.
  uint32_t pathLength = static_cast<uint32_t>(path.size() + 1);
  AppendBe32(h, pathLength);
  AppendBe16(h, expansionId);
  AppendBe16(h, 0);
  Bytes data(path.begin(), path.end());
  data.push_back(0);
  data.insert(data.end(), content.begin(), content.end());
  uint8_t stored[3] = {static_cast<uint8_t>(operation), 0, 0};
  return Command('F', h, data, stored);
}

ZiPatchBuilder& ZiPatchBuilder::FileAdd(const std::string& path, uint64_t offset,
                                        const Bytes& plain, int platformId) {
  return FileCommand('A', path, offset, 0, EncodeBlocks(plain, platformId));
}

// offset is a position in the plain file; AddGameFile advances it by plain bytes, not by the size
// of the blocks.
ZiPatchBuilder& ZiPatchBuilder::FileAddBlocks(const std::string& path, uint64_t offset,
                                              const Bytes& blocks) {
  return FileCommand('A', path, offset, 0, blocks);
}

ZiPatchBuilder& ZiPatchBuilder::FileDelete(const std::string& path) {
  return FileCommand('D', path, 0, 0, {});
}

ZiPatchBuilder& ZiPatchBuilder::FileRemoveExpansion(const std::string& path, uint16_t expansionId) {
  return FileCommand('R', path, 0, expansionId, {});
}

ZiPatchBuilder& ZiPatchBuilder::FileMakeFolder(const std::string& path) {
  return FileCommand('M', path, 0, 0, {});
}

ZiPatchBuilder& ZiPatchBuilder::Target(int16_t platformId, uint64_t extraProgressTotal) {
  Bytes h;
  AppendBe16(h, static_cast<uint16_t>(platformId));
  AppendBe16(h, 0);
  AppendBe16(h, 0);
  AppendBe16(h, 0);
  AppendBe64(h, extraProgressTotal);
  // The fields above take 16 bytes; padding to 120 makes the whole command 128 bytes with its
  // 8-byte prefix.
  h.resize(120, 0);
  return Command('T', h, {});
}

ZiPatchBuilder& ZiPatchBuilder::Eof() {
  return Raw("EOF_", Bytes(4, 0));
}

// Leaves the chunk list as it is, so more chunks can be added and Build called again.
Bytes ZiPatchBuilder::Build() const {
  Bytes out(patch::ZIPATCH_MAGIC, patch::ZIPATCH_MAGIC + sizeof patch::ZIPATCH_MAGIC);
  for (const Chunk& chunk : m_chunks) {
    Bytes serialized = SerializeChunk(chunk.tag, chunk.payload);
    out.insert(out.end(), serialized.begin(), serialized.end());
  }
  return out;
}

// The whole file is built in memory before the write starts, and a failed write is reported
// through the result.
bool ZiPatchBuilder::WriteTo(const std::string& path) const {
  Bytes bytes = Build();
  return foundation::WriteFileReplacing(foundation::Utf8String(path.c_str()), bytes.data(),
                                        bytes.size());
}

}  // namespace orvyn::tools
