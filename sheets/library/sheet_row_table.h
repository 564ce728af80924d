#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sheets/library/sheet_row_store.h"

namespace orvyn::sheets {

// Store of every row of every page of a sheet: one entry per page with 256 hash chains.
class SheetRowTable : public SheetRowStore {
 public:
  explicit SheetRowTable(size_t pageCount);
  ~SheetRowTable() override;

  // Gives the next free page entry room for `subRowTotal` rows covering [firstId, endId).
  // False when every entry is already in use.
  bool StartPageEntry(size_t subRowTotal, uint32_t firstId, uint64_t endId);

  void SetCapacity(int) override {}
  int GetRowCount() const override { return static_cast<int>(m_rowsHeld); }
  bool AddRow(const SheetRowKey& key, SheetRow* row) override;
  void Clear() override;
  SheetRowHandlePtr FindRow(const SheetRowKey& key) override;
  SheetRowHandlePtr GetRowByPosition(int position, SheetRowKey* keyOut) override;
  void ForEachRow(const SheetRowVisitor& visitor) override;

  size_t GetPageEntriesInUse() const { return m_entriesInUse; }

 private:
  struct Slot : SheetRowHandle {
    SheetRow* row = nullptr;
    SheetRowKey key;
    int32_t next = -1;
    void Release() override {}
    SheetRow* GetRow() override { return row; }
    void SetRow(SheetRow* r) override { row = r; }
  };
  struct PageEntry {
    std::vector<Slot> slots;
    size_t slotsInUse = 0;
    uint32_t firstId = 0;
    uint64_t endId = 0;
    std::array<int32_t, 256> chains;
  };
  PageEntry* FindEntry(uint32_t rowId);

  std::vector<PageEntry> m_entries;
  size_t m_entriesInUse = 0;
  size_t m_rowsHeld = 0;
};

}  // namespace orvyn::sheets
