#include "platform/core/wide_text.h"

#include "platform/core/utf8_codec.h"

namespace orvyn::platform {

std::optional<std::string> Utf16ToUtf8Exact(Utf16View utf16) {
  for (size_t i = 0; i < utf16.size(); ++i) {
    if (utf8::IsHighSurrogate(utf16[i]) && i + 1 < utf16.size() &&
        utf8::IsLowSurrogate(utf16[i + 1])) {
      ++i;
    } else if (utf8::IsHighSurrogate(utf16[i]) || utf8::IsLowSurrogate(utf16[i])) {
      return std::nullopt;
    }
  }
  return Utf16ToUtf8(utf16);
}

}  // namespace orvyn::platform
