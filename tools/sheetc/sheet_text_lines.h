#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::tools {

struct SourceLine {
  int number = 0;  // from 1
  std::string_view text;
};

// The lines of a source text that carry content: split at LF, a CR before the LF dropped, blank
// lines and lines starting with '#' left out.
std::vector<SourceLine> ContentLines(std::string_view text);

std::vector<std::string_view> SplitFields(std::string_view line, char separator);

// A decimal number of at most nine digits, nothing else; false otherwise.
bool ParseDecimal(std::string_view text, uint32_t& value);

}  // namespace orvyn::tools
