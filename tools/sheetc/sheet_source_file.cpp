/*
 * Parses the text of one sheet in one language into rows. Each content line passes its checks in
 * turn, encoding, id, column count and id order, and the first that fails throws with file and
 * line.
 */
#include "tools/sheetc/sheet_source_file.h"

#include "foundation/text/utf8_string.h"
#include "tools/sheetc/sheet_build_error.h"
#include "tools/sheetc/sheet_text_lines.h"

namespace orvyn::tools {

std::vector<SheetSourceRow> ParseSheetSource(std::string_view text, const std::string& fileName,
                                             uint16_t columns) {
  std::vector<SheetSourceRow> rows;
  for (const SourceLine& line : ContentLines(text)) {
    const auto fail = [&](const std::string& what) {
      throw SheetBuildError(fileName + ":" + std::to_string(line.number) + ": " + what);
    };
    const foundation::Utf8String checked(line.text.data(), line.text.size());
    // A NUL is valid UTF-8 but ends a text in the data page, so it is refused separately.
    if (line.text.find('\0') != std::string_view::npos || !checked.IsValidUtf8()) {
      fail("not valid UTF-8 text");
    }
    const std::vector<std::string_view> fields = SplitFields(line.text, '\t');
    SheetSourceRow row;
    row.line = line.number;
    // SplitFields returns at least one field, so fields[0] exists even without a tab.
    if (!ParseDecimal(fields[0], row.id))
      fail("a row starts with its decimal id");
    if (fields.size() - 1 > columns) {
      fail("row " + std::to_string(row.id) + " has more than " + std::to_string(columns) +
           " column(s)");
    }
    for (size_t column = 0; column < columns; ++column) {
      row.cells.emplace_back(column + 1 < fields.size() ? fields[column + 1] : std::string_view());
    }
    // A repeated id fails here too, as ids must strictly ascend.
    if (!rows.empty() && row.id <= rows.back().id) {
      fail("row " + std::to_string(row.id) + " does not follow row " +
           std::to_string(rows.back().id));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace orvyn::tools
