#pragma once
// A gathered text as a std::string, for comparing in the tests.
#include <string>

#include "foundation/text/utf8_string.h"

namespace orvyn::sysinfo::testing {

inline std::string Text(const foundation::Utf8String& text) {
  return std::string(text.CStr(), text.ByteLength());
}

}  // namespace orvyn::sysinfo::testing
