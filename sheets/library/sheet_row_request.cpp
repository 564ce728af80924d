/*
 * Tracks a set of keys, the pinned rows found for them and a parallel array of row pointers, and
 * calls OnRowsReady when the set is complete. With keys given, CompleteOnKey fills matching slots
 * as keys are reported. For the sub-rows of one row, Resize makes empty slots, Collect fills them
 * one by one and CompleteOnRow hands them over. One sheet at a time is recorded as the holder of
 * the pinned rows.
 */
#include "sheets/library/sheet_row_request.h"

#include "sheets/library/sheet.h"

namespace orvyn::sheets {

SheetRowRequest::SheetRowRequest(const std::vector<SheetRowKey>& keys, uintptr_t userValue)
    : m_userValue(userValue) {
  SetKeys(keys);
}

SheetRowRequest::~SheetRowRequest() {
  ReleaseRows();
  // HoldRow gave the sheet this pointer, so the sheet is told before the object goes.
  if (m_holder != nullptr)
    m_holder->ForgetRowHolder(this);
}

void SheetRowRequest::DetachFromSheet() {
  ReleaseRows();
  m_holder = nullptr;
}

SheetRowHandlePtr SheetRowRequest::HoldRow(Sheet& sheet, const SheetRowKey& key) {
  SheetRowHandlePtr handle = sheet.FindHeldRow(key);
  if (handle && m_holder != &sheet) {
    if (m_holder != nullptr) {
      // Rows of two sheets in one request: let go of the other sheet's first.
      Sheet* previous = m_holder;
      // Clears m_holder, hence the saved pointer for the call that follows.
      DetachFromSheet();
      previous->ForgetRowHolder(this);
    }
    m_holder = &sheet;
    sheet.AddRowHolder(this);
  }
  return handle;
}

void SheetRowRequest::SetKeys(const std::vector<SheetRowKey>& keys) {
  ReleaseRows();
  m_slots.clear();
  m_slots.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    m_slots[i].key = keys[i];
  }
  m_results.assign(keys.size(), nullptr);
  m_missing = 0;
}

void SheetRowRequest::ReleaseRows() {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    m_slots[i].handle.reset();
    m_results[i] = nullptr;
  }
}

void SheetRowRequest::NotifyReady() {
  OnRowsReady(GetKeyCount(), m_results.data(), m_userValue);
}

bool SheetRowRequest::CompleteOnKey(Sheet& sheet, const SheetRowKey& key) {
  if (m_slots.empty()) {
    // A request collecting the sub-rows of one row only hears about that row.
    if (!(key.IsAllSubRows() && m_rowId >= 0 && key.GetRowId() == m_rowId)) {
      return false;
    }
    NotifyReady();
    return true;
  }
  // There is no stop at the first match, so a key listed twice fills both slots.
  for (size_t i = 0; i < m_slots.size(); ++i) {
    KeySlot& slot = m_slots[i];
    if (slot.handle || !slot.key.Matches(key))
      continue;
    slot.handle = HoldRow(sheet, slot.key);
    if (slot.handle) {
      m_results[i] = slot.handle->GetRow();
    } else {
      ++m_missing;
    }
  }
  uint32_t unresolved = 0;
  for (const KeySlot& slot : m_slots) {
    if (slot.key.IsValid() && !slot.handle)
      ++unresolved;
  }
  // Done when the open slots are just the absent ones. With three keys and one absent, two found
  // rows still leave 1 open against 0 missing until the absent key is reported.
  if (unresolved != m_missing) {
    return false;
  }
  NotifyReady();
  return true;
}

void SheetRowRequest::Collect(Sheet& sheet, const SheetRowKey& key) {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    KeySlot& slot = m_slots[i];
    // An invalid key marks a free slot; when none is left, the row is not kept.
    if (slot.key.IsValid())
      continue;
    slot.key = key;
    slot.handle = HoldRow(sheet, key);
    m_results[i] = slot.handle ? slot.handle->GetRow() : nullptr;
    return;
  }
}

bool SheetRowRequest::CompleteOnRow(uint32_t rowId) {
  if (m_rowId < 0 || static_cast<uint32_t>(m_rowId) != rowId) {
    return false;
  }
  NotifyReady();
  return true;
}

void SheetRowRequest::Resize(uint32_t rowId, uint32_t count) {
  if (m_rowId < 0 || static_cast<uint32_t>(m_rowId) != rowId || count == m_slots.size()) {
    return;
  }
  ReleaseRows();
  m_slots.clear();
  m_slots.resize(count);
  m_results.assign(count, nullptr);
}

}  // namespace orvyn::sheets
