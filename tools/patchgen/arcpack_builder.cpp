/*
 * Builds ArcPack data files, index files and file lists in memory, each with the SHA-1 digests of
 * what it describes. Regions are hashed into the second header block, which is then sealed with a
 * digest of its own first 960 bytes; the file list carries digests but no seal. Two header blocks
 * of 1024 bytes put the first region at 2048.
 */
#include "tools/patchgen/arcpack_builder.h"

#include <algorithm>
#include <cstring>

#include "foundation/codec/sha1_context.h"
#include "patch/engine/byte_order.h"

namespace orvyn::tools {
namespace {

using patch::StoreBe32;
using patch::StoreLe32;

// Has to be the last change to a block: a later write below byte 960 would leave the digest stale.
void SealBlock(Bytes& block) {
  Sha1Digest digest = Sha1Of(block.data(), 960);
  std::memcpy(block.data() + 960, digest.data(), digest.size());
}

}  // namespace

Sha1Digest Sha1Of(const uint8_t* data, size_t length) {
  foundation::Sha1Context context;
  context.Reset();
  // Input is given a 32-bit length, so large data goes in pieces of at most 1 GiB. Empty data
  // skips the loop and yields the digest of no bytes.
  while (length > 0) {
    uint32_t piece = static_cast<uint32_t>(length > (1u << 30) ? (1u << 30) : length);
    context.Input(data, piece);
    data += piece;
    length -= piece;
  }
  Sha1Digest digest{};
  context.Result(digest.data());
  return digest;
}

Bytes MakeDataFileFirstBlock(uint8_t byteOrderFlag) {
  Bytes block(1024, 0);
  std::memcpy(block.data(), "ArcPack", 8);
  block[8] = byteOrderFlag;
  StoreLe32(block.data() + 12, 1024);
  SealBlock(block);
  return block;
}

Bytes MakeDataFileSecondBlock(const Bytes& region) {
  Bytes block(1024, 0);
  StoreLe32(block.data(), 1024);
  // Offset and size count units of 128 bytes: the start is 16, and a region of 256 bytes is stored
  // as 2.
  StoreLe32(block.data() + 8, 2048 / 128);
  StoreLe32(block.data() + 12, static_cast<uint32_t>(region.size() / 128));
  Sha1Digest digest = Sha1Of(region);
  std::memcpy(block.data() + 32, digest.data(), digest.size());
  SealBlock(block);
  return block;
}

Bytes MakeDataFile(const Bytes& region) {
  Bytes out = MakeDataFileFirstBlock(0);
  Bytes second = MakeDataFileSecondBlock(region);
  out.insert(out.end(), second.begin(), second.end());
  out.insert(out.end(), region.begin(), region.end());
  return out;
}

Bytes MakeIndexFile(const std::vector<Bytes>& regions) {
  Bytes out = MakeDataFileFirstBlock(0);
  Bytes second(1024, 0);
  static const size_t kDescriptor[4] = {8, 84, 156, 228};
  uint32_t offset = 2048;
  Bytes body;
  for (size_t i = 0; i < regions.size() && i < 4; ++i) {
    // The slot stays zero and the offset does not move. Sizes 256, 0 and 128 give offsets 2048, 0
    // and 2304.
    if (regions[i].empty())
      continue;
    StoreLe32(second.data() + kDescriptor[i], offset);
    StoreLe32(second.data() + kDescriptor[i] + 4, static_cast<uint32_t>(regions[i].size()));
    Sha1Digest digest = Sha1Of(regions[i]);
    std::memcpy(second.data() + kDescriptor[i] + 8, digest.data(), digest.size());
    body.insert(body.end(), regions[i].begin(), regions[i].end());
    offset += static_cast<uint32_t>(regions[i].size());
  }
  SealBlock(second);
  out.insert(out.end(), second.begin(), second.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes MakeFileInfoList(const std::vector<FileInfoItem>& items, bool bigEndian) {
  Bytes out(1024, 0);
  std::memcpy(out.data(), "FileInfo", 8);
  out[16] = bigEndian ? 1 : 0;
  auto put32 = [&](size_t offset, uint32_t v) {
    if (bigEndian) {
      StoreBe32(out.data() + offset, v);
    } else {
      StoreLe32(out.data() + offset, v);
    }
  };
  put32(24, 1024);
  put32(28, static_cast<uint32_t>(items.size() * 96));
  for (const FileInfoItem& item : items) {
    Bytes entry(96, 0);
    if (bigEndian) {
      patch::StoreBe64(entry.data(), item.content.size());
    } else {
      patch::StoreLe64(entry.data(), item.content.size());
    }
    // The name field runs from byte 8 to 71. Copying at most 63 bytes leaves a closing zero before
    // the digest at 72.
    std::memcpy(entry.data() + 8, item.name.data(), std::min<size_t>(item.name.size(), 63));
    Sha1Digest digest = Sha1Of(item.content);
    std::memcpy(entry.data() + 72, digest.data(), digest.size());
    out.insert(out.end(), entry.begin(), entry.end());
  }
  return out;
}

}  // namespace orvyn::tools
