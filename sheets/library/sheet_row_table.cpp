/*
 * Stores rows in one entry per page, each with a fixed array of slots and 256 hash chains through
 * them. StartPageEntry has to prepare an entry before AddRow can place rows in its id range. A
 * lookup picks the entry by row id, then follows the chain for the key's hash. Handles point
 * straight at slots and pin nothing, so Clear ends their use.
 */
#include "sheets/library/sheet_row_table.h"

#include "sheets/library/sheet_row_pool.h"

namespace orvyn::sheets {

SheetRowTable::SheetRowTable(size_t pageCount) : m_entries(pageCount) {}

SheetRowTable::~SheetRowTable() {
  Clear();
}

bool SheetRowTable::StartPageEntry(size_t subRowTotal, uint32_t firstId, uint64_t endId) {
  if (m_entriesInUse >= m_entries.size()) {
    return false;
  }
  PageEntry& entry = m_entries[m_entriesInUse++];
  // The slots are all made here and the array does not grow while rows are added, so handles to
  // earlier slots stay valid.
  entry.slots.assign(subRowTotal, Slot{});
  entry.slotsInUse = 0;
  entry.firstId = firstId;
  entry.endId = endId;
  entry.chains.fill(-1);
  // Counts the room reserved, not the rows added so far.
  m_rowsHeld += subRowTotal;
  return true;
}

SheetRowTable::PageEntry* SheetRowTable::FindEntry(uint32_t rowId) {
  for (size_t i = 0; i < m_entriesInUse; ++i) {
    PageEntry& entry = m_entries[i];
    // endId is exclusive and 64 bits wide, so a page can include id 0xFFFFFFFF with an endId of
    // 0x100000000.
    if (rowId >= entry.firstId && rowId < entry.endId) {
      return &entry;
    }
  }
  return nullptr;
}

bool SheetRowTable::AddRow(const SheetRowKey& key, SheetRow* row) {
  PageEntry* entry = FindEntry(key.GetRowId());
  if (entry == nullptr || entry->slotsInUse >= entry->slots.size()) {
    return false;
  }
  const int32_t index = static_cast<int32_t>(entry->slotsInUse++);
  Slot& slot = entry->slots[index];
  slot.key = key;
  slot.row = row;
  int32_t& head = entry->chains[key.GetHash() & 0xFF];
  // The new slot goes in front of its chain: hash 0x0123 lands in chain 0x23, and -1 ends a chain.
  slot.next = head;
  head = index;
  return true;
}

void SheetRowTable::Clear() {
  for (size_t i = 0; i < m_entriesInUse; ++i) {
    PageEntry& entry = m_entries[i];
    for (size_t s = 0; s < entry.slotsInUse; ++s) {
      ReleasePooledRow(entry.slots[s].row);
    }
    entry.slots.clear();
    entry.slotsInUse = 0;
    entry.chains.fill(-1);
  }
  m_entriesInUse = 0;
  m_rowsHeld = 0;
}

SheetRowHandlePtr SheetRowTable::FindRow(const SheetRowKey& key) {
  PageEntry* entry = FindEntry(key.GetRowId());
  if (entry == nullptr) {
    return nullptr;
  }
  for (int32_t i = entry->chains[key.GetHash() & 0xFF]; i >= 0; i = entry->slots[i].next) {
    if (key.Matches(entry->slots[i].key)) {
      return SheetRowHandlePtr(&entry->slots[i]);
    }
  }
  return nullptr;
}

SheetRowHandlePtr SheetRowTable::GetRowByPosition(int position, SheetRowKey* keyOut) {
  if (position < 0) {
    return nullptr;
  }
  size_t n = static_cast<size_t>(position);
  for (size_t i = 0; i < m_entriesInUse; ++i) {
    PageEntry& entry = m_entries[i];
    if (n < entry.slotsInUse) {
      if (keyOut != nullptr)
        *keyOut = entry.slots[n].key;
      return SheetRowHandlePtr(&entry.slots[n]);
    }
    // With 3 and 5 slots in use, position 4 becomes 1 in the second entry.
    n -= entry.slotsInUse;
  }
  return nullptr;
}

void SheetRowTable::ForEachRow(const SheetRowVisitor& visitor) {
  for (size_t i = 0; i < m_entriesInUse; ++i) {
    PageEntry& entry = m_entries[i];
    for (size_t s = 0; s < entry.slotsInUse; ++s) {
      if (!visitor(entry.slots[s].key, *entry.slots[s].row))
        return;
    }
  }
}

}  // namespace orvyn::sheets
