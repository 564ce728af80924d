#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "sheets/library/sheet_row.h"

namespace orvyn::sheets {

// Process-wide pool of SheetRow objects in chunks of 1,024, so that decoding a page takes no row
// object from the general heap. A chunk is freed when its last block comes back.
class SheetRowPool {
 public:
  static constexpr size_t kBlocksPerChunk = 1024;

  static SheetRowPool& Instance();

  SheetRow* Take();
  void GiveBack(SheetRow* row);
  size_t GetChunkCount() const { return m_chunks.size(); }

 private:
  struct Chunk {
    SheetRow blocks[kBlocksPerChunk];
    size_t freeCount = kBlocksPerChunk;
    std::vector<SheetRow*> freeList;
    Chunk();
    bool Contains(const SheetRow* row) const;
  };
  std::vector<std::unique_ptr<Chunk>> m_chunks;  // front = newest
};

// Releases a row's data and gives the row object back to the pool.
void ReleasePooledRow(SheetRow* row);

}  // namespace orvyn::sheets
