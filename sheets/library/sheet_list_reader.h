#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::sheets {

// One entry of a sheet list: the sheet name, the header file to request and, for text lists,
// the sheet's id (negative ids and binary lists give no id slot).
struct SheetListEntry {
  std::string name;
  std::string headerFile;
  int64_t id = -1;
};

struct SheetList {
  bool binary = false;
  std::vector<SheetListEntry> entries;
  // Size of the id table a text list asks for: largest non-negative id + 1 (1 when there is none);
  // 0 for binary lists, which have no id table.
  size_t idTableSize = 0;
};

// Largest id a text list may name; ids index a table, so anything larger is refused.
inline constexpr int64_t kMaxSheetListId = 0xFFFF;
// Header file names (name and suffix) stay below this length.
inline constexpr size_t kMaxSheetFileName = 256;

bool IsTextSheetList(const uint8_t* data, size_t size);
bool IsBinarySheetList(const uint8_t* data, size_t size);

// Reads an "EXLT" or "EXLF" list. False (and `out` unspecified) when the list runs past the end
// of the data, a line has no comma or line end, an id or a name is out of range.
bool ReadSheetList(const uint8_t* data, size_t size, SheetList& out);

}  // namespace orvyn::sheets
