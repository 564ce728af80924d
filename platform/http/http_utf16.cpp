#include "platform/http/http_utf16.h"

#include "platform/core/wide_text.h"

namespace orvyn::platform {

// UTF-8 on every system: the ANSI code page of Windows is not.
std::string HttpUtf16ToUtf8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

std::u16string HttpUtf8ToUtf16(std::string_view text) {
  return Utf8ToUtf16(text);
}

}  // namespace orvyn::platform
