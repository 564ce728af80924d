#pragma once
// Comparisons of ASCII text that ignore case, for schemes, namespaces and the like.
#include <string_view>

namespace orvyn::platform {

// Whether the text starts with the prefix, letters A-Z matching a-z; the prefix is lower case.
inline bool StartsWithAsciiNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size())
    return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerPrefix[i])
      return false;
  }
  return true;
}

}  // namespace orvyn::platform
