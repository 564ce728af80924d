/*
 * Reads rows out of a page file held in memory, without copying, so the data must outlive the
 * views and texts taken from it. Open checks the head and index, FindRow turns a row id into an
 * index position, and GetRow checks that row's bounds and fills a view. The view then finds
 * sub-keys, fixed parts and zero-terminated texts by offset.
 */
#include "sheets/library/sheet_page_reader.h"

#include <cstring>

#include "sheets/library/big_endian.h"

namespace orvyn::sheets {
namespace {
constexpr size_t kPageHeadSize = 32;
constexpr size_t kRowHeadSize = 6;
}  // namespace

// Neither index is checked here: subRow must be below the row's sub-row count and index below its
// sub-key count.
uint16_t SheetPageRowView::GetSubKey(uint16_t subRow, uint16_t index) const {
  return ReadBe16(m_subRows + static_cast<size_t>(subRow) * m_stride + 2u * index);
}

// The sub-keys come first in each sub-row: with two of them and a stride of 16, the fixed part of
// sub-row 1 starts at 16 + 4 = 20.
const uint8_t* SheetPageRowView::GetFixedPart(uint16_t subRow) const {
  return m_subRows + static_cast<size_t>(subRow) * m_stride + 2u * m_subKeyCount;
}

bool SheetPageRowView::GetTextAt(uint32_t offset, std::string_view& text) const {
  if (offset >= m_stringsSize) {
    return false;
  }
  // A text without its closing zero before the end of the data is refused, and `text` keeps its
  // old value.
  const void* end = std::memchr(m_strings + offset, 0, m_stringsSize - offset);
  if (end == nullptr) {
    return false;
  }
  text = std::string_view(reinterpret_cast<const char*>(m_strings + offset),
                          static_cast<const uint8_t*>(end) - (m_strings + offset));
  return true;
}

// Walks the texts from the start, and empty ones count: in "ab", "", "c" the offsets are 0, 3 and
// 4, so ordinal 2 is "c".
bool SheetPageRowView::GetTextByOrdinal(uint16_t ordinal, std::string_view& text) const {
  size_t offset = 0;
  for (uint16_t i = 0;; ++i) {
    if (offset >= m_stringsSize) {
      return false;
    }
    const void* end = std::memchr(m_strings + offset, 0, m_stringsSize - offset);
    if (end == nullptr) {
      return false;
    }
    const size_t length = static_cast<const uint8_t*>(end) - (m_strings + offset);
    if (i == ordinal) {
      text = std::string_view(reinterpret_cast<const char*>(m_strings + offset), length);
      return true;
    }
    offset += length + 1;
  }
}

bool SheetPageFile::Open(const uint8_t* data, size_t size, uint16_t subKeyCount,
                         uint16_t fixedRowSize) {
  m_data = data;
  m_size = size;
  // Zeroed before the checks, so a failed Open leaves a page without rows.
  m_rowCount = 0;
  m_subKeyCount = subKeyCount;
  m_fixedRowSize = fixedRowSize;
  if (data == nullptr || size < kPageHeadSize) {
    return false;
  }
  const uint32_t indexSize = ReadBe32(data + 8);
  if (indexSize > size - kPageHeadSize) {
    return false;
  }
  // An index entry is 8 bytes, and a shorter remainder is ignored: 20 bytes give 2 rows.
  m_rowCount = indexSize / 8;
  return true;
}

size_t SheetPageFile::GetRowAreaSize() const {
  const size_t used = kPageHeadSize + m_rowCount * 8;
  return m_size > used ? m_size - used : 0;
}

SheetPageIndexEntry SheetPageFile::GetIndexEntry(size_t index) const {
  const uint8_t* p = m_data + kPageHeadSize + index * 8;
  return {ReadBe32(p), ReadBe32(p + 4)};
}

int64_t SheetPageFile::FindRow(uint32_t rowId) const {
  size_t low = 0;
  size_t high = m_rowCount;
  // Narrows to the first id not below rowId, so in an ascending index the first of several equal
  // ids is found.
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const uint32_t id = GetIndexEntry(mid).rowId;
    if (id < rowId) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < m_rowCount && GetIndexEntry(low).rowId == rowId) {
    return static_cast<int64_t>(low);
  }
  // Ids ought to be ascending; a page that is not still answers by a plain scan.
  for (size_t i = 0; i < m_rowCount; ++i) {
    if (GetIndexEntry(i).rowId == rowId) {
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

bool SheetPageFile::GetRow(size_t index, SheetPageRowView& row) const {
  if (index >= m_rowCount) {
    return false;
  }
  const SheetPageIndexEntry entry = GetIndexEntry(index);
  const size_t offset = entry.offset;
  // The order matters: the subtraction would wrap if the offset lay past the end.
  if (offset > m_size || m_size - offset < kRowHeadSize) {
    return false;
  }
  row.m_rowId = entry.rowId;
  row.m_subRowCount = ReadBe16(m_data + offset + 4);
  row.m_subKeyCount = m_subKeyCount;
  row.m_stride = static_cast<uint32_t>(m_fixedRowSize) + 2u * m_subKeyCount;
  // Sub-rows of no bytes at all would let a tiny file claim 65,535 of them per row.
  if (row.m_stride == 0 && row.m_subRowCount > 1) {
    return false;
  }
  const size_t subRowsStart = offset + kRowHeadSize;
  const size_t subRowsSize = static_cast<size_t>(row.m_stride) * row.m_subRowCount;
  if (m_size - subRowsStart < subRowsSize) {
    return false;
  }
  row.m_subRows = m_data + subRowsStart;
  // Texts follow the last sub-row and are bounded by the end of the file, not of the row. A stride
  // of 16 and 3 sub-rows put them at offset + 6 + 48.
  row.m_strings = m_data + subRowsStart + subRowsSize;
  row.m_stringsSize = m_size - subRowsStart - subRowsSize;
  return true;
}

}  // namespace orvyn::sheets
