#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::sheets {

// Column types of the sheet files.
enum SheetColumnType : uint16_t {
  kColumnText = 0,
  kColumnByte = 1,
  kColumnInt8 = 2,
  kColumnUInt8 = 3,
  kColumnInt16 = 4,
  kColumnUInt16 = 5,
  kColumnInt32 = 6,
  kColumnUInt32 = 7,
  kColumnHalfFloat = 8,
  kColumnFloat = 9,
  kColumnInt64 = 10,
  kColumnUInt64 = 11,
  kColumnBlock = 12,
  kColumnPackedByte = 25,
};

inline constexpr uint16_t kDefaultPageCacheCount = 10;
inline constexpr uint16_t kPageCacheCountDefaultMarker = 0x3FFF;
inline constexpr uint16_t kMaxSheetSubKeys = 4;

struct SheetHeaderColumn {
  uint16_t type = 0;
  uint16_t offset = 0;  // cell offset in the sub-row's fixed part (version 3 and above)
};

struct SheetHeaderPage {
  uint32_t firstRowId = 0;
  uint32_t span = 0;
};

struct SheetHeaderLanguage {
  uint8_t language = 0;
  std::string definition;
};

struct SheetHeader {
  uint16_t version = 0;
  uint16_t fixedRowSize = 0;
  uint16_t pagingWord = 0;
  uint16_t keyCount = 1;
  uint32_t rowCount = 0;
  std::vector<SheetHeaderColumn> columns;
  std::vector<SheetHeaderPage> pages;
  std::vector<SheetHeaderLanguage> languages;

  bool UsesVersion2Layout() const { return version < 3; }
  // Bits 15-14: 0 none, 1, 2 (3 reads as 2).
  uint8_t GetPagingMode() const;
  // Bits 13-0, with 0x3FFF standing for the default count.
  uint16_t GetPageCacheCount() const;
  uint16_t GetSubKeyCount() const { return static_cast<uint16_t>(keyCount - 1); }
};

// Width of a cell in a version-2 page file and in a version-2 in-memory row (0 = not a
// version-2 type).
uint16_t SheetVersion2FileWidth(uint16_t type);
uint16_t SheetVersion2MemoryWidth(uint16_t type);
// Width of a cell in a version-3 row (0 for types whose width the format leaves open).
uint16_t SheetCellWidth(uint16_t type);

// Reads an "EXHF" header. False when any table runs past the end of the data, a language text
// has no terminator, a cell lies outside the fixed row, or the key count is out of range.
bool ReadSheetHeader(const uint8_t* data, size_t size, SheetHeader& out);

}  // namespace orvyn::sheets
