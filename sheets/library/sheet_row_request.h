#pragma once

#include <cstdint>
#include <vector>

#include "sheets/library/sheet_row_key.h"
#include "sheets/library/sheet_row_store.h"

namespace orvyn::sheets {

class Sheet;

// A caller's request for several rows at once: OnRowsReady runs once all of them are available
// (or known to be absent). The caller derives from it and owns it; a sheet only keeps a pointer
// while the request is registered. Rows handed over stay pinned until ReleaseRows, new keys,
// destruction, or until the sheet empties its store or goes (results are then empty).
class SheetRowRequest {
 public:
  SheetRowRequest() = default;
  explicit SheetRowRequest(const std::vector<SheetRowKey>& keys, uintptr_t userValue = 0);
  virtual ~SheetRowRequest();
  SheetRowRequest(const SheetRowRequest&) = delete;
  SheetRowRequest& operator=(const SheetRowRequest&) = delete;

  virtual void OnRowsReady(uint32_t keyCount, SheetRow* const* results, uintptr_t userValue) = 0;

  void SetKeys(const std::vector<SheetRowKey>& keys);
  void SetUserValue(uintptr_t value) { m_userValue = value; }
  uintptr_t GetUserValue() const { return m_userValue; }
  uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_slots.size()); }
  uint32_t GetMissingCount() const { return m_missing; }
  int64_t GetRowId() const { return m_rowId; }
  const SheetRowKey& GetKey(uint32_t index) const { return m_slots[index].key; }
  SheetRow* GetResult(uint32_t index) const { return m_results[index]; }
  void ReleaseRows();

  // Steps driven by the sheet as rows arrive.
  bool CompleteOnKey(Sheet& sheet, const SheetRowKey& key);
  void Collect(Sheet& sheet, const SheetRowKey& key);
  bool CompleteOnRow(uint32_t rowId);
  void Resize(uint32_t rowId, uint32_t count);
  void SetRowId(int64_t rowId) { m_rowId = rowId; }
  void SetMissingCount(uint32_t count) { m_missing = count; }
  void AddMissing() { ++m_missing; }
  void NotifyReady();
  // The sheet whose rows the request holds lets go of them (it is clearing its store).
  void DetachFromSheet();

 private:
  SheetRowHandlePtr HoldRow(Sheet& sheet, const SheetRowKey& key);

  struct KeySlot {
    SheetRowKey key;
    SheetRowHandlePtr handle;
  };
  uint32_t m_missing = 0;
  int64_t m_rowId = -1;
  uintptr_t m_userValue = 0;
  std::vector<KeySlot> m_slots;
  std::vector<SheetRow*> m_results;
  Sheet* m_holder = nullptr;  // the sheet whose rows the handles pin
};

}  // namespace orvyn::sheets
