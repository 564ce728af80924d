#pragma once
// The core's UTF-8 conversions (wide_text.h) as std::wstring, for Windows code that builds wide
// text for the system's calls piece by piece.
#include <string>
#include <string_view>

#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"

namespace orvyn::platform {

// Bytes that are not UTF-8 become U+FFFD.
inline std::wstring WideFromUtf8(std::string_view text) {
  const Utf16String wide = Utf8ToUtf16(text);
  return std::wstring(AsWide(wide), wide.size());
}

inline std::string Utf8FromWide(std::wstring_view wide) {
  return Utf16ToUtf8(FromWide(wide.data(), wide.size()));
}

}  // namespace orvyn::platform
