#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvyn::sheets {

struct SheetPageIndexEntry {
  uint32_t rowId = 0;
  uint32_t offset = 0;
};

// One row of a page file: its sub-rows back to back, then the string area shared by them.
// Every accessor stays inside the page's data.
class SheetPageRowView {
 public:
  uint32_t GetRowId() const { return m_rowId; }
  uint16_t GetSubRowCount() const { return m_subRowCount; }
  uint16_t GetSubKey(uint16_t subRow, uint16_t index) const;
  const uint8_t* GetFixedPart(uint16_t subRow) const;
  // Text at `offset` bytes into the string area (version 3 cells); false without a terminator.
  bool GetTextAt(uint32_t offset, std::string_view& text) const;
  // The `ordinal`-th NUL-terminated text of the string area (version 2 cells).
  bool GetTextByOrdinal(uint16_t ordinal, std::string_view& text) const;

 private:
  friend class SheetPageFile;
  uint32_t m_rowId = 0;
  uint16_t m_subRowCount = 0;
  uint16_t m_subKeyCount = 0;
  uint32_t m_stride = 0;
  const uint8_t* m_subRows = nullptr;
  const uint8_t* m_strings = nullptr;
  size_t m_stringsSize = 0;
};

// Bounded view of an "EXDF" page file for a sheet with the given sub-key count and fixed row
// size (the header's). The index is checked on Open; each row when it is fetched.
class SheetPageFile {
 public:
  bool Open(const uint8_t* data, size_t size, uint16_t subKeyCount, uint16_t fixedRowSize);

  size_t GetRowCount() const { return m_rowCount; }
  // Bytes after the index, where the rows lie.
  size_t GetRowAreaSize() const;
  SheetPageIndexEntry GetIndexEntry(size_t index) const;
  // Index position of the row with this id (ids are ascending), or -1.
  int64_t FindRow(uint32_t rowId) const;
  // False when the row's head, sub-rows or string area would lie outside the data.
  bool GetRow(size_t index, SheetPageRowView& row) const;

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_rowCount = 0;
  uint16_t m_subKeyCount = 0;
  uint16_t m_fixedRowSize = 0;
};

}  // namespace orvyn::sheets
