/*
 * The strict and lossless conversions, which walk the text with the helpers of utf8_codec.h. Only
 * Utf16ToUtf8Exact, after its check, hands over to the plain Utf16ToUtf8.
 */
#include "platform/core/wide_text.h"

#include "platform/core/utf8_codec.h"

namespace orvyn::platform {

std::optional<std::string> Utf16ToUtf8Exact(Utf16View utf16) {
  for (size_t i = 0; i < utf16.size(); ++i) {
    if (utf8::IsHighSurrogate(utf16[i]) && i + 1 < utf16.size() &&
        utf8::IsLowSurrogate(utf16[i + 1])) {
      // Steps over the low half, which the next round would otherwise take for an unpaired
      // surrogate.
      ++i;
    } else if (utf8::IsHighSurrogate(utf16[i]) || utf8::IsLowSurrogate(utf16[i])) {
      return std::nullopt;
    }
  }
  return Utf16ToUtf8(utf16);
}

std::string Utf16ToUtf8Lossless(Utf16View utf16) {
  std::string utf8;
  // Three bytes per unit is the upper bound: a pair takes four bytes for its two units.
  utf8.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    const uint32_t unit = utf16[i];
    if (utf8::IsHighSurrogate(unit) && i + 1 < utf16.size() && utf8::IsLowSurrogate(utf16[i + 1])) {
      utf8::AppendUtf8(utf8::CodePointOfPair(unit, utf16[i + 1]), utf8);
      ++i;
    } else {
      // An unpaired surrogate lands here too: 0xD800 becomes ED A0 80.
      utf8::AppendUtf8(unit, utf8);
    }
  }
  return utf8;
}

std::optional<Utf16String> Utf8ToUtf16Exact(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const uint8_t* end = bytes + utf8.size();
  Utf16String utf16;
  for (const uint8_t* p = bytes; p < end;) {
    uint32_t cp = 0;
    const size_t length = utf8::DecodeSequence(p, end, cp);
    if (length == 0)
      return std::nullopt;
    utf8::AppendUtf16(cp, utf16);
    p += length;
  }
  return utf16;
}

}  // namespace orvyn::platform
