#pragma once
// Windows only: the system's wide texts as the report's UTF-8 ones.
#include <string>
#include <string_view>

#include "foundation/text/utf8_string.h"
#include "platform/core/utf8_wide_win.h"

namespace orvyn::sysinfo {

inline foundation::Utf8String ToUtf8String(std::wstring_view wide) {
  const std::string utf8 = platform::Utf8FromWide(wide);
  return foundation::Utf8String(utf8.data(), utf8.size());
}

}  // namespace orvyn::sysinfo
