#pragma once
// ArcPack data and index files and fileinfo.fiin lists with the hashes the file check expects.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/patchgen/zipatch_builder.h"

namespace orvyn::tools {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest Sha1Of(const uint8_t* data, size_t length);
inline Sha1Digest Sha1Of(const Bytes& data) {
  return Sha1Of(data.data(), data.size());
}

// The two 1,024-byte header blocks of a data file whose data region (blocks, a multiple of 128
// bytes) starts at 2,048.
Bytes MakeDataFileFirstBlock(uint8_t byteOrderFlag);
Bytes MakeDataFileSecondBlock(const Bytes& region);
// Headers followed by the region: the whole data file.
Bytes MakeDataFile(const Bytes& region);

// An index file: two header blocks, then up to four regions one after another (region 3 is
// listed but never checked). An empty region is described with offset 0.
Bytes MakeIndexFile(const std::vector<Bytes>& regions);

struct FileInfoItem {
  std::string name;  // relative to the list's folder
  Bytes content;
};
Bytes MakeFileInfoList(const std::vector<FileInfoItem>& items, bool bigEndian);

}  // namespace orvyn::tools
