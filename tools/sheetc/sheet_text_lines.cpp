/*
 * Splits source text into numbered lines and fields and reads decimal numbers; the manifest and
 * sheet source parsers build on it. Lines and fields are views into the given text, which must
 * outlive them.
 */
#include "tools/sheetc/sheet_text_lines.h"

#include <cstdint>

namespace orvyn::tools {

std::vector<SourceLine> ContentLines(std::string_view text) {
  std::vector<SourceLine> lines;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    // Counted before the filter, so skipped lines keep later numbers true to the file.
    ++number;
    if (!line.empty() && line.front() != '#') {
      lines.push_back({number, line});
    }
    start = next;
  }
  return lines;
}

// Empty fields are kept: "a,,b" gives "a", "" and "b", and an empty line gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    if (end == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

// Nine digits cannot overflow 32 bits, ten could. On failure `value` is left untouched.
bool ParseDecimal(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 9)
    return false;
  uint32_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    result = result * 10 + static_cast<uint32_t>(c - '0');
  }
  value = result;
  return true;
}

}  // namespace orvyn::tools
