#pragma once
// The manifest of a sheet build: the list file, the page languages and the header facts of each
// sheet, one statement a line:
//
//   list <file name>
//   language <file suffix> <sheet language number>
//   sheet <name> id=<n> columns=<n> first=<n> span=<n> rows=<n> header-languages=<n>,<n>...
//   argument-exception <sheet> <row id> <file suffix>
//
// Blank lines and lines starting with '#' are ignored. The list names the sheets in the order of
// the sheet statements.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::tools {

struct ManifestLanguage {
  std::string suffix;  // page file suffix, as in BootupMessage_100_<suffix>.exd
  int number = 0;      // sheet language number, also the compiler's language
};

struct ManifestSheet {
  std::string name;
  int id = 0;
  uint16_t columns = 0;
  uint32_t firstRowId = 0;
  uint32_t span = 0;
  uint32_t rowCount = 0;
  std::vector<uint8_t> headerLanguages;
};

// A row whose arguments may differ in one language's page.
struct ArgumentException {
  std::string sheet;
  uint32_t rowId = 0;
  std::string suffix;
};

struct SheetManifest {
  std::string listFileName;
  std::vector<ManifestLanguage> languages;
  std::vector<ManifestSheet> sheets;
  std::vector<ArgumentException> argumentExceptions;

  bool IsArgumentException(const std::string& sheet, uint32_t rowId,
                           const std::string& suffix) const;
};

// Throws SheetBuildError naming the file and line of the first fault.
SheetManifest ParseSheetManifest(std::string_view text, const std::string& fileName);

}  // namespace orvyn::tools
