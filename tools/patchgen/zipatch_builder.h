#pragma once
// Builds patch files chunk by chunk, for tests, benchmarks and the publisher's demo data.

#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::tools {

using Bytes = std::vector<uint8_t>;

class ZiPatchBuilder {
 public:
  struct Chunk {
    std::string tag;
    Bytes payload;
  };

  // A version-3 header with the item count at offset 8 and the repository id at offset 32.
  ZiPatchBuilder& Header(int version, uint32_t itemCount, uint32_t repositoryId);
  ZiPatchBuilder& Apfs(uint64_t first, uint64_t second);
  ZiPatchBuilder& Aply(uint32_t option, uint32_t value);
  ZiPatchBuilder& Adir(const std::string& path);
  ZiPatchBuilder& Deld(const std::string& path);
  // 'A': blocks is the data-file content (a multiple of 128 bytes) written at blockOffset.
  ZiPatchBuilder& AddData(uint16_t category, uint16_t sub, uint32_t fileNumber,
                          uint32_t blockOffset, const Bytes& blocks, uint32_t clearCount);
  ZiPatchBuilder& DeleteData(uint16_t category, uint16_t sub, uint32_t fileNumber,
                             uint32_t blockOffset, uint32_t blockCount);
  ZiPatchBuilder& ExpandData(uint16_t category, uint16_t sub, uint32_t fileNumber,
                             uint32_t blockOffset, uint32_t blockCount);
  // 'H' with 1,024 header bytes; headerKind 'V' (offset 0) or 'D' (offset 1,024).
  ZiPatchBuilder& DataHeader(uint16_t category, uint16_t sub, uint32_t fileNumber, char headerKind,
                             const Bytes& header, char fileKind = 'D');
  // 'F' add of plain bytes at a file offset, encoded as ArcPack blocks.
  ZiPatchBuilder& FileAdd(const std::string& path, uint64_t offset, const Bytes& plain,
                          int platformId = -1);
  // 'F' add of blocks that are already encoded.
  ZiPatchBuilder& FileAddBlocks(const std::string& path, uint64_t offset, const Bytes& blocks);
  ZiPatchBuilder& FileDelete(const std::string& path);
  ZiPatchBuilder& FileRemoveExpansion(const std::string& path, uint16_t expansionId);
  ZiPatchBuilder& FileMakeFolder(const std::string& path);
  ZiPatchBuilder& Target(int16_t platformId, uint64_t extraProgressTotal);
  ZiPatchBuilder& Command(char letter, const Bytes& headerAfterPrefix, const Bytes& data,
                          const uint8_t stored[3] = nullptr);
  ZiPatchBuilder& Raw(const std::string& tag, const Bytes& payload);
  ZiPatchBuilder& Eof();

  std::vector<Chunk>& Chunks() { return m_chunks; }
  Bytes Build() const;
  bool WriteTo(const std::string& path) const;

 private:
  ZiPatchBuilder& FileCommand(char operation, const std::string& path, uint64_t offset,
                              uint16_t expansionId, const Bytes& content);
  std::vector<Chunk> m_chunks;
};

// Serialises one chunk: size, tag, payload, CRC.
Bytes SerializeChunk(const std::string& tag, const Bytes& payload);
// ArcPack blocks of plain bytes (platform id -1 little-endian headers).
Bytes EncodeBlocks(const Bytes& plain, int platformId = -1);

void AppendBe16(Bytes& out, uint16_t v);
void AppendBe32(Bytes& out, uint32_t v);
void AppendBe64(Bytes& out, uint64_t v);

}  // namespace orvyn::tools
