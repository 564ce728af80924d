/*
 * Keeps rows in a list with the newest first, searched from the front by key. A lookup raises the
 * entry's pin count and the handle's release lowers it. Adding to a full list drops an unpinned
 * entry, while Clear drops the rows whatever their pins; dropped rows go back to the pool.
 */
#include "sheets/library/sheet_row_cache.h"

#include "sheets/library/sheet_row_pool.h"

namespace orvyn::sheets {

SheetRowCache::~SheetRowCache() {
  Clear();
}

bool SheetRowCache::AddRow(const SheetRowKey& key, SheetRow* row) {
  for (Entry& entry : m_entries) {
    if (entry.key.Matches(key)) {
      if (entry.row != row) {
        ReleasePooledRow(entry.row);
        entry.row = row;
      }
      return true;
    }
  }
  if (static_cast<int>(m_entries.size()) >= m_capacity) {
    // Going from the oldest entry forward, the first one without pins is dropped. With capacity 2
    // and both entries pinned, none goes and the list grows to 3.
    for (auto it = m_entries.end(); it != m_entries.begin();) {
      --it;
      if (it->pins <= 0) {
        ReleasePooledRow(it->row);
        m_entries.erase(it);
        break;
      }
    }
  }
  m_entries.emplace_front();
  m_entries.front().key = key;
  m_entries.front().row = row;
  return true;
}

void SheetRowCache::Clear() {
  for (Entry& entry : m_entries) {
    ReleasePooledRow(entry.row);
  }
  m_entries.clear();
}

SheetRowHandlePtr SheetRowCache::FindRow(const SheetRowKey& key) {
  for (Entry& entry : m_entries) {
    if (key.Matches(entry.key)) {
      ++entry.pins;
      // List nodes keep their address, so the handle stays valid while other entries come and go.
      return SheetRowHandlePtr(&entry);
    }
  }
  return nullptr;
}

SheetRowHandlePtr SheetRowCache::GetRowByPosition(int position, SheetRowKey* keyOut) {
  if (position < 0)
    return nullptr;
  for (Entry& entry : m_entries) {
    if (position-- == 0) {
      ++entry.pins;
      if (keyOut != nullptr)
        *keyOut = entry.key;
      return SheetRowHandlePtr(&entry);
    }
  }
  return nullptr;
}

void SheetRowCache::ForEachRow(const SheetRowVisitor& visitor) {
  for (Entry& entry : m_entries) {
    if (!visitor(entry.key, *entry.row))
      return;
  }
}

}  // namespace orvyn::sheets
