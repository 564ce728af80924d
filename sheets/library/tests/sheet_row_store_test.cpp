/*
 * Checks the stores for sheet rows: a cache that evicts by age, a table that keeps rows by page
 * entry, and the pool their blocks come from. The cache and table tests take blocks from the one
 * shared pool instance and hand them over by key; after a successful add the test no longer gives
 * the row back itself. Looking a row up yields a handle, and while that handle lives the cache
 * does not evict the row. The pool is shared by the whole process, so its test compares chunk
 * counts with a starting value instead of assuming zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sheets/library/sheet_row_cache.h"
#include "sheets/library/sheet_row_pool.h"
#include "sheets/library/sheet_row_table.h"

namespace orvyn::sheets {
namespace {

// Rows without data: the stores only move them around and hand them back to the pool.
SheetRow* EmptyRow() {
  return SheetRowPool::Instance().Take();
}

TEST(SheetRowCacheTest, EvictsTheOldestUnpinnedEntry) {
  SheetRowCache cache(2);
  SheetRow* one = EmptyRow();
  SheetRow* two = EmptyRow();
  cache.AddRow(SheetRowKey(1), one);
  cache.AddRow(SheetRowKey(2), two);
  cache.AddRow(SheetRowKey(3), EmptyRow());
  EXPECT_EQ(cache.GetRowCount(), 2);
  EXPECT_FALSE(cache.FindRow(SheetRowKey(1)));
  EXPECT_TRUE(cache.FindRow(SheetRowKey(2)));
  EXPECT_TRUE(cache.FindRow(SheetRowKey(3)));
}

TEST(SheetRowCacheTest, APinnedOldestEntryStays) {
  SheetRowCache cache(2);
  cache.AddRow(SheetRowKey(1), EmptyRow());
  cache.AddRow(SheetRowKey(2), EmptyRow());
  // Keeping this handle in a local pins key 1, so adding key 3 has to pass over the oldest entry
  // and evicts key 2.
  SheetRowHandlePtr pinned = cache.FindRow(SheetRowKey(1));
  ASSERT_TRUE(pinned);
  cache.AddRow(SheetRowKey(3), EmptyRow());
  EXPECT_TRUE(cache.FindRow(SheetRowKey(1)));
  EXPECT_FALSE(cache.FindRow(SheetRowKey(2)));

  // With every entry pinned the cache grows instead.
  SheetRowHandlePtr alsoPinned = cache.FindRow(SheetRowKey(3));
  cache.AddRow(SheetRowKey(4), EmptyRow());
  EXPECT_EQ(cache.GetRowCount(), 3);
}

TEST(SheetRowCacheTest, AddingAnExistingKeyReplacesTheRow) {
  SheetRowCache cache(4);
  cache.AddRow(SheetRowKey(1), EmptyRow());
  SheetRow* replacement = EmptyRow();
  EXPECT_TRUE(cache.AddRow(SheetRowKey(1), replacement));
  EXPECT_EQ(cache.GetRowCount(), 1);
  SheetRowHandlePtr found = cache.FindRow(SheetRowKey(1));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetRow(), replacement);
  SheetRowKey key;
  SheetRowHandlePtr first = cache.GetRowByPosition(0, &key);
  EXPECT_EQ(key.GetRowId(), 1u);
  EXPECT_FALSE(cache.GetRowByPosition(1, &key));
}

TEST(SheetRowTableTest, PositionsAndRanges) {
  SheetRowTable table(2);
  ASSERT_TRUE(table.StartPageEntry(119, 100, 1020));
  for (uint32_t i = 0; i < 119; ++i) {
    ASSERT_TRUE(table.AddRow(SheetRowKey(100 + i * 7), EmptyRow()));
  }
  SheetRow* outside = EmptyRow();
  EXPECT_FALSE(table.AddRow(SheetRowKey(99), outside));  // refused: the caller keeps the row
  ReleasePooledRow(outside);
  SheetRowKey key;
  ASSERT_TRUE(table.GetRowByPosition(118, &key));
  EXPECT_EQ(key.GetRowId(), 100u + 118 * 7);
  EXPECT_FALSE(table.GetRowByPosition(119, &key));
  EXPECT_TRUE(table.FindRow(SheetRowKey(107)));
  // 108 lies inside the entry's range but was not added; ids go up in steps of 7, so 107 (i = 1)
  // is there.
  EXPECT_FALSE(table.FindRow(SheetRowKey(108)));
  EXPECT_EQ(table.GetRowCount(), 119);
  // A second page entry, then no more.
  ASSERT_TRUE(table.StartPageEntry(1, 2000, 2001));
  EXPECT_FALSE(table.StartPageEntry(1, 3000, 3001));
  EXPECT_TRUE(table.AddRow(SheetRowKey(2000), EmptyRow()));
  // Positions run on across page entries: the first entry fills 0 to 118, so row 2000 is at 119.
  ASSERT_TRUE(table.GetRowByPosition(119, &key));
  EXPECT_EQ(key.GetRowId(), 2000u);
}

TEST(SheetRowPoolTest, AChunkIsFreedWhenItsLastBlockComesBack) {
  SheetRowPool& pool = SheetRowPool::Instance();
  const size_t before = pool.GetChunkCount();
  std::vector<SheetRow*> rows;
  // Fill whatever partial chunk exists, then exactly one new chunk.
  while (pool.GetChunkCount() == before)
    rows.push_back(pool.Take());
  // The loop stops on the block that raised the chunk count, so the last element pushed is the new
  // chunk's first block.
  const size_t firstOfNewChunk = rows.size() - 1;
  for (size_t i = 1; i < SheetRowPool::kBlocksPerChunk; ++i)
    rows.push_back(pool.Take());
  EXPECT_EQ(pool.GetChunkCount(), before + 1);
  for (size_t i = firstOfNewChunk; i + 1 < rows.size(); ++i)
    pool.GiveBack(rows[i]);
  EXPECT_EQ(pool.GetChunkCount(), before + 1);
  pool.GiveBack(rows.back());  // the 1,024th block of the new chunk
  EXPECT_EQ(pool.GetChunkCount(), before);
  for (size_t i = 0; i < firstOfNewChunk; ++i)
    pool.GiveBack(rows[i]);
}

}  // namespace
}  // namespace orvyn::sheets
