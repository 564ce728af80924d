/*
 * Builds row keys with a 16-bit hash over id and sub-keys, and compares hash and id before looking
 * at the sub-keys.
 */
#include "sheets/library/sheet_row_key.h"

namespace orvyn::sheets {

void SheetRowKey::Set(uint32_t rowId, const uint16_t* subKeys, int count) {
  m_rowId = rowId;
  m_hash = static_cast<uint16_t>(rowId & 0xFFFFu);
  for (auto& k : m_subKeys)
    k = 0;
  if (count == kAllSubRows) {
    m_subKeyCount = kAllSubRows;
    return;
  }
  if (count < 0 || count > kMaxSubKeys || (count > 0 && subKeys == nullptr)) {
    m_subKeyCount = kInvalidCount;
    return;
  }
  m_subKeyCount = static_cast<uint16_t>(count);
  uint32_t hash = m_hash;
  for (int i = 0; i < count; ++i) {
    m_subKeys[i] = subKeys[i];
    // Doubling before the XOR makes the order count: row 5 with sub-keys 3, 1 gives 10 ^ 3 = 9,
    // then 18 ^ 1 = 19, while 1, 3 gives 21.
    hash = ((hash * 2) ^ subKeys[i]) & 0xFFFFu;
  }
  m_hash = static_cast<uint16_t>(hash);
}

int SheetRowKey::GetSubKeyCount() const {
  // Both markers are large numbers, so they must read as 0 here or a loop over the sub-keys would
  // run past the array.
  return (m_subKeyCount == kInvalidCount || m_subKeyCount == kAllSubRows) ? 0 : m_subKeyCount;
}

bool SheetRowKey::Matches(const SheetRowKey& other) const {
  if (!IsValid() || !other.IsValid() || m_hash != other.m_hash || m_rowId != other.m_rowId) {
    return false;
  }
  const int count = GetSubKeyCount();
  for (int i = 0; i < count; ++i) {
    if (m_subKeys[i] != other.m_subKeys[i])
      return false;
  }
  return true;
}

}  // namespace orvyn::sheets
