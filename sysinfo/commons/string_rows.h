#pragma once
// A tool's compiled string table: rows of a base number and its texts by UI language, a text's
// number being its row's base plus the language.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo/commons/string_table_script.h"

namespace orvyn::sysinfo {

template <size_t Languages>
struct StringRow {
  uint32_t baseId;
  std::array<const char16_t*, Languages> texts;
};

// Every text of the rows with its number.
template <size_t Languages, size_t Rows>
std::vector<NumberedText> NumberedTextsOf(const StringRow<Languages> (&rows)[Rows]) {
  std::vector<NumberedText> texts;
  for (const StringRow<Languages>& row : rows) {
    for (size_t language = 0; language < Languages; ++language)
      texts.push_back({row.baseId + static_cast<uint32_t>(language), row.texts[language]});
  }
  return texts;
}

// The text of a number; empty for a number the rows do not hold.
template <size_t Languages, size_t Rows>
std::u16string TextOf(const StringRow<Languages> (&rows)[Rows], uint32_t id) {
  for (const StringRow<Languages>& row : rows) {
    if (id >= row.baseId && id < row.baseId + Languages)
      return row.texts[id - row.baseId];
  }
  return std::u16string();
}

}  // namespace orvyn::sysinfo
