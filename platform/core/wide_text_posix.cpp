#include "platform/core/wide_text.h"

#include "platform/core/ansi_code_page.h"

namespace orvyn::platform {

// The ANSI code page is UTF-8 here, and its lenient conversions replace what does not decode.
Utf16String Utf8ToUtf16(std::string_view utf8) {
  Utf16String utf16;
  AnsiToUtf16(utf8.data(), utf8.size(), false, utf16);
  return utf16;
}

std::string Utf16ToUtf8(Utf16View utf16) {
  std::string utf8;
  Utf16ToAnsi(utf16, false, utf8);
  return utf8;
}

}  // namespace orvyn::platform
