/*
 * Converts between UTF-8 and UTF-16 one character at a time, building the result apart and
 * swapping it in at the end, so a strict failure leaves the caller's string as it was.
 */
#include "platform/core/ansi_code_page.h"

#include <cstdint>
#include <cstring>

#include "platform/core/utf8_codec.h"

namespace orvyn::platform {

bool AnsiToUtf16(const char* bytes, size_t length, bool strict, Utf16String& out) {
  if (length == static_cast<size_t>(-1))
    length = std::strlen(bytes);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const uint8_t* end = p + length;
  Utf16String result;
  result.reserve(length);
  while (p < end) {
    uint32_t cp = 0;
    const size_t len = utf8::DecodeSequence(p, end, cp);
    if (len == 0) {
      if (strict)
        return false;
      result.push_back(REPLACEMENT_CHARACTER);
      // Moves on one byte, so decoding resumes right after the bad one: 41 FF 42 gives A, U+FFFD,
      // B.
      ++p;
      continue;
    }
    utf8::AppendUtf16(cp, result);
    p += len;
  }
  out.swap(result);
  return true;
}

bool Utf16ToAnsi(Utf16View utf16, bool strict, std::string& out) {
  std::string result;
  // Three bytes a unit is the most UTF-8 needs: a surrogate pair takes four for its two units.
  result.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    const uint32_t u = utf16[i];
    if (utf8::IsHighSurrogate(u) && i + 1 < utf16.size() && utf8::IsLowSurrogate(utf16[i + 1])) {
      utf8::AppendUtf8(utf8::CodePointOfPair(u, utf16[i + 1]), result);
      ++i;
    } else if (utf8::IsHighSurrogate(u) || utf8::IsLowSurrogate(u)) {
      if (strict)
        return false;
      utf8::AppendUtf8(REPLACEMENT_CHARACTER, result);
    } else {
      utf8::AppendUtf8(u, result);
    }
  }
  out.swap(result);
  return true;
}

}  // namespace orvyn::platform
