#include "platform/core/file_name_text.h"

#include <cstdint>

#include "platform/core/utf8_codec.h"

namespace orvyn::platform {
namespace {

constexpr uint32_t BYTE_UNIT_BASE = 0xDC00;
constexpr uint32_t FIRST_BYTE_UNIT = BYTE_UNIT_BASE + 0x80;
constexpr uint32_t LAST_BYTE_UNIT = BYTE_UNIT_BASE + 0xFF;

}  // namespace

Utf16String FileNameToUtf16(std::string_view name) {
  const auto* p = reinterpret_cast<const uint8_t*>(name.data());
  const uint8_t* end = p + name.size();
  Utf16String wide;
  wide.reserve(name.size());
  while (p < end) {
    uint32_t cp = 0;
    const size_t length = utf8::DecodeSequence(p, end, cp);
    if (length == 0) {
      // Only bytes from 0x80 up fail to decode.
      wide.push_back(static_cast<char16_t>(BYTE_UNIT_BASE + *p));
      ++p;
      continue;
    }
    utf8::AppendUtf16(cp, wide);
    p += length;
  }
  return wide;
}

std::optional<std::string> FileNameFromUtf16(Utf16View name) {
  std::string bytes;
  bytes.reserve(name.size() * 3);
  for (size_t i = 0; i < name.size(); ++i) {
    const uint32_t unit = name[i];
    if (utf8::IsHighSurrogate(unit) && i + 1 < name.size() && utf8::IsLowSurrogate(name[i + 1])) {
      utf8::AppendUtf8(utf8::CodePointOfPair(unit, name[i + 1]), bytes);
      ++i;
    } else if (unit >= FIRST_BYTE_UNIT && unit <= LAST_BYTE_UNIT) {
      bytes.push_back(static_cast<char>(unit - BYTE_UNIT_BASE));
    } else if (utf8::IsHighSurrogate(unit) || utf8::IsLowSurrogate(unit)) {
      return std::nullopt;
    } else {
      utf8::AppendUtf8(unit, bytes);
    }
  }
  // Byte units that together spell UTF-8 are not the form of those bytes (that is the characters
  // themselves): taking them would give one name two forms.
  if (FileNameToUtf16(bytes) != name)
    return std::nullopt;
  return bytes;
}

}  // namespace orvyn::platform
