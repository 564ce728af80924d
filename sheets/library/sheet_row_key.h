#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace orvyn::sheets {

// Key of one sub-row: row id, up to four 16-bit sub-keys and a 16-bit hash over them.
class SheetRowKey {
 public:
  static constexpr uint16_t kInvalidCount = 0xFFFF;
  static constexpr uint16_t kAllSubRows = 0xFFFE;
  static constexpr int kMaxSubKeys = 4;

  // An invalid (empty) key.
  SheetRowKey() = default;
  // A key of the row id with no sub-keys.
  explicit SheetRowKey(uint32_t rowId) { Set(rowId, nullptr, 0); }

  // Count 0-4 takes that many sub-keys, kAllSubRows asks for every sub-row of the row; any other
  // count gives an invalid key.
  void Set(uint32_t rowId, const uint16_t* subKeys, int count);
  void SetAllSubRows(uint32_t rowId) { Set(rowId, nullptr, kAllSubRows); }

  bool IsValid() const { return m_subKeyCount != kInvalidCount; }
  bool IsAllSubRows() const { return m_subKeyCount == kAllSubRows; }
  uint32_t GetRowId() const { return m_rowId; }
  uint16_t GetHash() const { return m_hash; }
  // Number of sub-keys held (0 for invalid and all-sub-row keys).
  int GetSubKeyCount() const;
  uint16_t GetSubKey(int index) const { return m_subKeys[index]; }

  // Both valid, equal hash and id, and this key's sub-keys (its own count of them) equal the
  // other's. Not symmetric when the counts differ.
  bool Matches(const SheetRowKey& other) const;
  friend bool operator==(const SheetRowKey& a, const SheetRowKey& b) { return a.Matches(b); }

 private:
  uint32_t m_rowId = 0;
  uint16_t m_hash = 0;
  uint16_t m_subKeyCount = kInvalidCount;
  uint16_t m_subKeys[kMaxSubKeys] = {};
};

static_assert(sizeof(SheetRowKey) == 16);

}  // namespace orvyn::sheets

template <>
struct std::hash<orvyn::sheets::SheetRowKey> {
  size_t operator()(const orvyn::sheets::SheetRowKey& key) const noexcept { return key.GetHash(); }
};
