#pragma once
// Bytes that the running ANSI code page does not read as text: UTF-8 on Linux, Windows' own page
// under Wine. A folder named in them is one no program can name again.
#include <optional>
#include <string>

#include "platform/core/ansi_code_page.h"

namespace orvyn::testsupport {

// Nothing where every byte is a character (Windows' Western page): the case cannot be given there.
inline std::optional<std::string> BytesTheCodePageCannotRead() {
  for (const char* bytes : {"\xC3(", "\x81 ", "\xFF"}) {
    platform::Utf16String wide;
    const std::string text = std::string("/u/") + bytes;
    if (!platform::AnsiToUtf16(text.data(), text.size(), true, wide))
      return text;
  }
  return std::nullopt;
}

}  // namespace orvyn::testsupport
