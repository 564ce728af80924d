#pragma once

#include <list>

#include "sheets/library/sheet_row_store.h"

namespace orvyn::sheets {

// Store of a limited number of rows loaded one by one. When full it evicts the oldest entry that
// no handle pins; when every entry is pinned it grows until pins are released.
class SheetRowCache : public SheetRowStore {
 public:
  explicit SheetRowCache(int capacity) : m_capacity(capacity) {}
  ~SheetRowCache() override;

  void SetCapacity(int capacity) override { m_capacity = capacity; }
  int GetCapacity() const { return m_capacity; }
  int GetRowCount() const override { return static_cast<int>(m_entries.size()); }
  bool AddRow(const SheetRowKey& key, SheetRow* row) override;
  void Clear() override;
  SheetRowHandlePtr FindRow(const SheetRowKey& key) override;
  SheetRowHandlePtr GetRowByPosition(int position, SheetRowKey* keyOut) override;
  void ForEachRow(const SheetRowVisitor& visitor) override;

 private:
  struct Entry : SheetRowHandle {
    SheetRowKey key;
    int pins = 0;
    SheetRow* row = nullptr;
    void Release() override { --pins; }
    SheetRow* GetRow() override { return row; }
    void SetRow(SheetRow* r) override { row = r; }
  };
  std::list<Entry> m_entries;  // newest first
  int m_capacity;
};

}  // namespace orvyn::sheets
