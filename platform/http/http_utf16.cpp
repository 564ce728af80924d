#include "platform/http/http_utf16.h"

#include "platform/core/ansi_code_page.h"

namespace orvyn::platform {

// The lenient forms of the code-page conversions never fail.
std::string HttpUtf16ToUtf8(std::u16string_view text) {
  std::string out;
  Utf16ToAnsi(text, false, out);
  return out;
}

std::u16string HttpUtf8ToUtf16(std::string_view text) {
  std::u16string out;
  AnsiToUtf16(text.data(), text.size(), false, out);
  return out;
}

}  // namespace orvyn::platform
