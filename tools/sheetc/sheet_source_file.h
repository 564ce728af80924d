#pragma once
// A sheet source: one row a line, the row id, a tab, the text of column 0 and, for sheets with
// more columns, a tab before each further column. Missing trailing columns are empty. Texts are
// UTF-8 in the macro tag syntax. Blank lines and lines starting with '#' are ignored; ids must
// ascend.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::tools {

struct SheetSourceRow {
  uint32_t id = 0;
  std::vector<std::string> cells;  // exactly the sheet's column count
  int line = 0;
};

// Throws SheetBuildError naming the file and line of the first fault.
std::vector<SheetSourceRow> ParseSheetSource(std::string_view text, const std::string& fileName,
                                             uint16_t columns);

}  // namespace orvyn::tools
