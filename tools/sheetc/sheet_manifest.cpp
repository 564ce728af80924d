/*
 * Turns manifest text into a SheetManifest, one statement per content line. ParseSheetManifest
 * splits a line into words and picks a branch by the first word; sheet statements go on to
 * ParseSheet. A LineContext made for each line carries the file name and line number, so a fault
 * found on a line is thrown as "file:line: what" and ends the parse at once. What no single line
 * can show, a missing list, language or sheet, is checked after the last line and names the file
 * only.
 */
#include "tools/sheetc/sheet_manifest.h"

#include <algorithm>

#include "tools/sheetc/sheet_build_error.h"
#include "tools/sheetc/sheet_text_lines.h"

namespace orvyn::tools {

namespace {

// Holds a reference to the file name, not a copy, so the string must outlive it.
class LineContext {
 public:
  LineContext(const std::string& fileName, int line) : m_fileName(fileName), m_line(line) {}
  // The checks below go straight on after calling this, relying on it never to return.
  [[noreturn]] void Fail(const std::string& what) const {
    throw SheetBuildError(m_fileName + ":" + std::to_string(m_line) + ": " + what);
  }
  // ParseDecimal takes at most nine digits, so the result is at most 999999999 and the casts to
  // int of ids and language numbers lose nothing.
  uint32_t Number(std::string_view text, const char* what) const {
    uint32_t value = 0;
    if (!ParseDecimal(text, value))
      Fail(std::string(what) + " is not a decimal number");
    return value;
  }

 private:
  const std::string& m_fileName;
  int m_line;
};

// Two neighbouring spaces give an empty field, dropped here, so words may be set apart by several
// spaces. A tab does not separate words. The views point into the caller's text.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::string_view field : SplitFields(line, ' ')) {
    if (!field.empty())
      words.push_back(field);
  }
  return words;
}

ManifestSheet ParseSheet(const std::vector<std::string_view>& words, const LineContext& context) {
  // The eight words are the keyword, the name and the six facts.
  if (words.size() != 8)
    context.Fail("a sheet statement has a name and six facts");
  ManifestSheet sheet;
  sheet.name = std::string(words[1]);
  // A comma would split the "name,id" line of the list, and the name also becomes part of output
  // file names.
  if (sheet.name.find_first_of(",/\\") != std::string::npos) {
    context.Fail("sheet name '" + sheet.name + "' holds a separator");
  }
  // The order is fixed: word i + 2 must begin with keys[i] and '=', so swapped facts are refused.
  const char* keys[] = {"id", "columns", "first", "span", "rows", "header-languages"};
  for (size_t i = 0; i < 6; ++i) {
    const std::string_view word = words[i + 2];
    const std::string prefix = std::string(keys[i]) + "=";
    if (word.substr(0, prefix.size()) != prefix)
      context.Fail("expected " + prefix);
    const std::string_view value = word.substr(prefix.size());
    switch (i) {
      case 0:
        sheet.id = static_cast<int>(context.Number(value, "id"));
        break;
      case 1: {
        const uint32_t columns = context.Number(value, "columns");
        if (columns == 0 || columns > 16)
          context.Fail("a sheet has 1 to 16 text columns");
        sheet.columns = static_cast<uint16_t>(columns);
        break;
      }
      case 2:
        sheet.firstRowId = context.Number(value, "first");
        break;
      case 3:
        sheet.span = context.Number(value, "span");
        break;
      case 4:
        sheet.rowCount = context.Number(value, "rows");
        break;
      default:
        // "2,4" gives languages 2 and 4. An empty value or a trailing comma yields an empty item,
        // which Number refuses.
        for (std::string_view item : SplitFields(value, ',')) {
          const uint32_t language = context.Number(item, "header language");
          if (language > 255)
            context.Fail("header language above 255");
          sheet.headerLanguages.push_back(static_cast<uint8_t>(language));
        }
        break;
    }
  }
  // Row ids differ from each other, so a span of 10 ids has room for at most 10 rows. Zero rows
  // pass, a zero span does not.
  if (sheet.span == 0 || sheet.rowCount > sheet.span) {
    context.Fail("rows must fit in a span of at least one id");
  }
  return sheet;
}

}  // namespace

bool SheetManifest::IsArgumentException(const std::string& sheet, uint32_t rowId,
                                        const std::string& suffix) const {
  return std::any_of(argumentExceptions.begin(), argumentExceptions.end(),
                     [&](const ArgumentException& e) {
                       return e.sheet == sheet && e.rowId == rowId && e.suffix == suffix;
                     });
}

SheetManifest ParseSheetManifest(std::string_view text, const std::string& fileName) {
  SheetManifest manifest;
  for (const SourceLine& line : ContentLines(text)) {
    const LineContext context(fileName, line.number);
    const std::vector<std::string_view> words = Words(line.text);
    // ContentLines lets a line of spaces through; it has no words.
    if (words.empty())
      continue;
    const std::string_view keyword = words[0];
    if (keyword == "list") {
      if (words.size() != 2)
        context.Fail("list takes one file name");
      // A later list statement replaces an earlier one.
      manifest.listFileName = std::string(words[1]);
    } else if (keyword == "language") {
      if (words.size() != 3)
        context.Fail("language takes a suffix and a number");
      const uint32_t number = context.Number(words[2], "language number");
      if (number < 1 || number > 7)
        context.Fail("language number outside 1-7");
      manifest.languages.push_back({std::string(words[1]), static_cast<int>(number)});
    } else if (keyword == "sheet") {
      manifest.sheets.push_back(ParseSheet(words, context));
    } else if (keyword == "argument-exception") {
      if (words.size() != 4)
        context.Fail("argument-exception takes a sheet, a row and a suffix");
      manifest.argumentExceptions.push_back(
          {std::string(words[1]), context.Number(words[2], "row id"), std::string(words[3])});
    } else {
      context.Fail("unknown statement '" + std::string(keyword) + "'");
    }
  }
  // Words are never empty, so an empty name means that no list statement was read.
  if (manifest.listFileName.empty()) {
    throw SheetBuildError(fileName + ": no list statement");
  }
  if (manifest.languages.empty() || manifest.sheets.empty()) {
    throw SheetBuildError(fileName + ": needs at least one language and one sheet");
  }
  return manifest;
}

}  // namespace orvyn::tools
