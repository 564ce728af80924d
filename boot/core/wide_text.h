#pragma once
// UTF-8 and UTF-16 texts of the boot program's paths (the ANSI code page is UTF-8 here).
#include <string>

#include "foundation/text/utf8_string.h"

namespace orvyn::boot {

inline std::u16string Wide(const std::string& text) {
  std::u16string wide;
  foundation::Utf8String(text.c_str()).ToWideString(wide);
  return wide;
}

inline std::string Narrow(const std::u16string& text) {
  return foundation::Utf8String(text).CStr();
}

}  // namespace orvyn::boot
