#include "configbackup/archive/exact_utf8.h"

#include "platform/core/wide_text.h"

namespace orvyn::configbackup {

// The platform's conversions replace what does not convert; a replacement shows as a difference
// once the text is converted back.
std::optional<std::u16string> ExactUtf16FromUtf8(std::string_view utf8) {
  std::u16string utf16 = platform::Utf8ToUtf16(utf8);
  if (platform::Utf16ToUtf8(utf16) != utf8)
    return std::nullopt;
  return utf16;
}

std::optional<std::string> ExactUtf8FromUtf16(std::u16string_view utf16) {
  std::string utf8 = platform::Utf16ToUtf8(utf16);
  if (platform::Utf8ToUtf16(utf8) != utf16)
    return std::nullopt;
  return utf8;
}

}  // namespace orvyn::configbackup
