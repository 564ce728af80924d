#pragma once
// Writers of the three sheet file kinds: the text list, the header and the data page. Integers are
// written big-endian; every byte the readers skip is written as zero so that the output depends on
// the input only.
#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::tools {

struct SheetListEntry {
  std::string name;
  int id = 0;
};

struct SheetHeaderFacts {
  uint16_t columnCount = 0;  // every column holds text
  uint32_t firstRowId = 0;
  uint32_t span = 0;
  uint32_t rowCount = 0;
  std::vector<uint8_t> languages;  // sheet language numbers, definition texts empty
};

struct SheetPageRow {
  uint32_t id = 0;
  std::vector<std::string> cells;  // one compiled text per column, without terminators
};

// "EXLT,2" and one "name,id" line per entry, each ended by CR LF.
std::vector<uint8_t> WriteTextList(const std::vector<SheetListEntry>& entries);

// A version-3 header with text columns at offsets 0, 4, 8 ... and one page.
std::vector<uint8_t> WriteSheetHeader(const SheetHeaderFacts& facts);

// A version-2 page of rows with one sub-row each, in the given order (ascending ids). Each row's
// texts follow its fixed part, NUL-terminated; rows start on 4-byte boundaries.
std::vector<uint8_t> WriteDataPage(const std::vector<SheetPageRow>& rows, uint16_t columnCount);

}  // namespace orvyn::tools
