#pragma once
// The whole sheet build: reads every sheet source of every language named by the manifest,
// fills in the defined placeholders, compiles each cell with the macro compiler in its page
// language and checks that the languages agree, then makes the list, the headers and the pages.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/sheetc/sheet_manifest.h"

namespace orvyn::tools {

struct SheetBuildOutput {
  std::string fileName;
  std::vector<uint8_t> bytes;
};

// Gives the text of a source file by its name (<sheet>_<suffix>.txt); throws SheetBuildError
// when it cannot.
using SheetSourceReader = std::function<std::string(const std::string& fileName)>;

// Placeholders are written @NAME@ in the sources; each defined one is replaced by its value, in
// which '<', '>' and '\' are escaped so that it stays plain text. An undefined placeholder fails.
using SheetDefines = std::map<std::string, std::string>;

// Throws SheetBuildError listing every fault found: a compile error or warning, a row count or
// id outside the manifest's facts, a language whose row ids or arguments differ from the others.
// Outputs are the list, then per sheet its header and its pages in the manifest's language order.
std::vector<SheetBuildOutput> BuildSheets(const SheetManifest& manifest,
                                          const SheetSourceReader& readSource,
                                          const SheetDefines& defines);

// Source file name of a sheet in one language.
std::string SheetSourceFileName(const std::string& sheet, const std::string& suffix);
// Page file name, as the sheet library asks for it.
std::string SheetPageFileName(const std::string& sheet, uint32_t firstRowId,
                              const std::string& suffix);

}  // namespace orvyn::tools
