/*
 * Hands out row objects from chunks that each have a free list, and adds a chunk when no block is
 * free. A row coming back is matched to its chunk by address, reset and put on that chunk's free
 * list. A pointer that lies in no chunk is ignored.
 */
#include "sheets/library/sheet_row_pool.h"

#include <functional>

namespace orvyn::sheets {

SheetRowPool::Chunk::Chunk() {
  freeList.reserve(kBlocksPerChunk);
  // Pushed in reverse, so taking from the back hands out blocks[0] first.
  for (size_t i = kBlocksPerChunk; i > 0; --i) {
    freeList.push_back(&blocks[i - 1]);
  }
}

bool SheetRowPool::Chunk::Contains(const SheetRow* row) const {
  // The built-in comparison is unspecified for pointers into different arrays; these give a total
  // order.
  std::less_equal<const SheetRow*> le;
  std::less<const SheetRow*> lt;
  return le(&blocks[0], row) && lt(row, &blocks[0] + kBlocksPerChunk);
}

SheetRowPool& SheetRowPool::Instance() {
  static SheetRowPool pool;
  return pool;
}

SheetRow* SheetRowPool::Take() {
  Chunk* chunk = nullptr;
  for (auto& c : m_chunks) {
    if (c->freeCount > 0) {
      chunk = c.get();
      break;
    }
  }
  if (chunk == nullptr) {
    m_chunks.insert(m_chunks.begin(), std::make_unique<Chunk>());
    chunk = m_chunks.front().get();
  }
  SheetRow* row = chunk->freeList.back();
  chunk->freeList.pop_back();
  --chunk->freeCount;
  *row = SheetRow{};
  return row;
}

void SheetRowPool::GiveBack(SheetRow* row) {
  if (row == nullptr)
    return;
  for (auto it = m_chunks.begin(); it != m_chunks.end(); ++it) {
    Chunk& chunk = **it;
    if (!chunk.Contains(row))
      continue;
    *row = SheetRow{};
    chunk.freeList.push_back(row);
    if (++chunk.freeCount == kBlocksPerChunk) {
      m_chunks.erase(it);
    }
    return;
  }
}

void ReleasePooledRow(SheetRow* row) {
  if (row == nullptr)
    return;
  // Must come first: GiveBack blanks the object, and the data pointer would be lost.
  row->Release();
  SheetRowPool::Instance().GiveBack(row);
}

}  // namespace orvyn::sheets
