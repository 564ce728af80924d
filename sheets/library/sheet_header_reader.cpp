/*
 * Decodes a big-endian sheet header from a byte buffer into a SheetHeader and interprets its
 * paging word and column types. ReadSheetHeader moves one cursor through the 32-byte fixed part,
 * the column table, the page table and the language texts, checking the remaining size as it goes.
 * Versions below 3 store only column types, so cell offsets and the row size are summed from the
 * file widths; later versions carry offsets, which are checked against the stored row size. A
 * false result can leave the output partly filled.
 */
#include "sheets/library/sheet_header_reader.h"

#include <algorithm>

#include "sheets/library/big_endian.h"

namespace orvyn::sheets {

uint8_t SheetHeader::GetPagingMode() const {
  const uint8_t mode = static_cast<uint8_t>(pagingWord >> 14);
  return mode == 3 ? 2 : mode;
}

uint16_t SheetHeader::GetPageCacheCount() const {
  const uint16_t count = pagingWord & 0x3FFF;
  return count == kPageCacheCountDefaultMarker ? kDefaultPageCacheCount : count;
}

uint16_t SheetVersion2FileWidth(uint16_t type) {
  static constexpr uint16_t kWidths[] = {2, 1, 1, 1, 2, 2, 4, 4, 2, 4};
  return type < 10 ? kWidths[type] : 0;
}

uint16_t SheetVersion2MemoryWidth(uint16_t type) {
  // Text grows from 2 bytes in the file to 8 in memory and type 8 from 2 to 4, so file offsets
  // cannot be reused for the in-memory row.
  static constexpr uint16_t kWidths[] = {8, 1, 1, 1, 2, 2, 4, 4, 4, 4};
  return type < 10 ? kWidths[type] : 0;
}

uint16_t SheetCellWidth(uint16_t type) {
  switch (type) {
    case kColumnText:
    case kColumnInt32:
    case kColumnUInt32:
    case kColumnHalfFloat:
    case kColumnFloat:
      return 4;
    case kColumnByte:
    case kColumnInt8:
    case kColumnUInt8:
    case kColumnPackedByte:
      return 1;
    case kColumnInt16:
    case kColumnUInt16:
      return 2;
    case kColumnInt64:
    case kColumnUInt64:
      return 8;
    default:
      return 0;
  }
}

bool ReadSheetHeader(const uint8_t* data, size_t size, SheetHeader& out) {
  out = SheetHeader{};
  if (size < 32) {
    return false;
  }
  out.version = ReadBe16(data + 4);
  out.fixedRowSize = ReadBe16(data + 6);
  const uint16_t columnCount = ReadBe16(data + 8);
  const uint16_t pageCount = ReadBe16(data + 10);
  const uint16_t languageCount = ReadBe16(data + 12);
  out.pagingWord = ReadBe16(data + 14);
  out.keyCount = ReadBe16(data + 16);
  out.rowCount = ReadBe32(data + 20);
  // GetSubKeyCount subtracts one, so a key count of 0 would wrap to 65535 there; 1 to 5 are
  // accepted.
  if (out.keyCount == 0 || out.keyCount > kMaxSheetSubKeys + 1) {
    return false;
  }

  size_t pos = 32;
  const size_t columnEntry = out.UsesVersion2Layout() ? 2 : 4;
  if (size - pos < columnEntry * columnCount) {
    return false;
  }
  out.columns.resize(columnCount);
  uint32_t version2FixedSize = 0;
  for (auto& column : out.columns) {
    column.type = ReadBe16(data + pos);
    if (out.UsesVersion2Layout()) {
      // Version 2 knows types 0-9 only; anything else has no place in its row layout.
      if (column.type > kColumnFloat) {
        return false;
      }
      // Types 0, 1 and 6 get offsets 0, 2 and 3 and a row size of 7. The cast may cut off a large
      // sum here, but the total is checked after the loop and such a header is rejected.
      column.offset = static_cast<uint16_t>(version2FixedSize);
      version2FixedSize += SheetVersion2FileWidth(column.type);
    } else {
      column.offset = ReadBe16(data + pos + 2);
      if (static_cast<uint32_t>(column.offset) + SheetCellWidth(column.type) > out.fixedRowSize) {
        return false;
      }
    }
    pos += columnEntry;
  }
  if (out.UsesVersion2Layout()) {
    if (version2FixedSize > 0xFFFF) {
      return false;
    }
    out.fixedRowSize = static_cast<uint16_t>(version2FixedSize);
  } else {
    // A text cell is rewritten in memory to point at its text; two text cells that partly
    // overlap would spoil each other's pointer.
    std::vector<uint16_t> textOffsets;
    for (const auto& column : out.columns) {
      if (column.type == kColumnText)
        textOffsets.push_back(column.offset);
    }
    std::sort(textOffsets.begin(), textOffsets.end());
    for (size_t i = 1; i < textOffsets.size(); ++i) {
      // Sorting makes neighbours the only pairs to check. Equal offsets pass because both columns
      // share one whole cell: 4, 4, 8 is accepted, 4, 6 is not.
      const uint32_t gap = textOffsets[i] - textOffsets[i - 1];
      if (gap != 0 && gap < 4)
        return false;
    }
  }

  // An entry takes 8 bytes, so 20 remaining bytes hold at most 2 pages.
  if ((size - pos) / 8 < pageCount) {
    return false;
  }
  out.pages.resize(pageCount);
  for (auto& page : out.pages) {
    page.firstRowId = ReadBe32(data + pos);
    page.span = ReadBe32(data + pos + 4);
    pos += 8;
  }

  out.languages.reserve(languageCount);
  for (uint16_t i = 0; i < languageCount; ++i) {
    if (pos >= size) {
      return false;
    }
    SheetHeaderLanguage language;
    language.language = data[pos++];
    const size_t start = pos;
    while (pos < size && data[pos] != 0) {
      ++pos;
    }
    if (pos >= size) {
      return false;
    }
    language.definition.assign(reinterpret_cast<const char*>(data + start), pos - start);
    ++pos;
    out.languages.push_back(std::move(language));
  }
  return true;
}

}  // namespace orvyn::sheets
