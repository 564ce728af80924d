#pragma once
// Texts in the running ANSI code page (UTF-8 on Linux, the system's own on Windows), made by the
// platform's conversions, whose own tests pin their bytes per code page. Tests of what reads or
// writes ANSI text take their inputs from here, so they hold whatever the code page is.

#include <optional>
#include <string>

#include "foundation/text/utf8_string.h"
#include "platform/core/ansi_code_page.h"

namespace orvyn::foundation::ansi_samples {

struct Sample {
  std::string utf8;
  std::string ansi;
};

// A letter outside ASCII that the code page holds.
inline std::optional<Sample> NonAsciiLetter() {
  // e acute (the Latin code pages), hiragana a (the East Asian ones), zhe (Cyrillic).
  static const Sample letters[] = {{"\xC3\xA9", ""}, {"\xE3\x81\x82", ""}, {"\xD0\x96", ""}};
  for (const Sample& letter : letters) {
    std::u16string wide;
    Utf8String(letter.utf8.c_str()).ToWideString(wide);
    std::string ansi;
    if (platform::Utf16ToAnsi(wide, true, ansi)) {
      return Sample{letter.utf8, ansi};
    }
  }
  return std::nullopt;
}

// Bytes the code page does not decode: none in a code page where every byte is a character.
inline std::optional<std::string> UndecodableBytes() {
  // A byte no UTF-8 text holds; a lead byte with nothing after it.
  static const char* const candidates[] = {"\xFF", "\x82"};
  for (const char* bytes : candidates) {
    std::u16string wide;
    if (!platform::AnsiToUtf16(bytes, std::string::npos, true, wide)) {
      return std::string(bytes);
    }
  }
  return std::nullopt;
}

// What the code page's lenient reading makes of the bytes, as UTF-8.
inline std::string LenientAsUtf8(const std::string& ansi) {
  std::u16string wide;
  platform::AnsiToUtf16(ansi.c_str(), ansi.size(), false, wide);
  return Utf8String::ConstructFromWideString(wide).CStr();
}

}  // namespace orvyn::foundation::ansi_samples
