#include "platform/core/ansi_code_page.h"

#include <cstdint>
#include <cstring>

namespace orvyn::platform {
namespace {

// Decodes one well-formed UTF-8 sequence at p (end exclusive). Returns its length, or 0 when the
// bytes there do not form one (the caller then consumes a single byte).
size_t DecodeStrict(const uint8_t* p, const uint8_t* end, uint32_t& cp) noexcept {
  const uint8_t b0 = p[0];
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  uint32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    min = 0x80;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    min = 0x800;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    min = 0x10000;
    cp = b0 & 0x07u;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < len)
    return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

bool AnsiToUtf16(const char* bytes, size_t length, bool strict, Utf16String& out) {
  if (length == static_cast<size_t>(-1))
    length = std::strlen(bytes);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const uint8_t* end = p + length;
  Utf16String result;
  result.reserve(length);
  while (p < end) {
    uint32_t cp = 0;
    const size_t len = DecodeStrict(p, end, cp);
    if (len == 0) {
      if (strict)
        return false;
      result.push_back(REPLACEMENT_CHARACTER);
      ++p;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(cp));
    }
    p += len;
  }
  out.swap(result);
  return true;
}

bool Utf16ToAnsi(Utf16View utf16, bool strict, std::string& out) {
  std::string result;
  result.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    const uint32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u), result);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      if (strict)
        return false;
      AppendUtf8(REPLACEMENT_CHARACTER, result);
    } else {
      AppendUtf8(u, result);
    }
  }
  out.swap(result);
  return true;
}

}  // namespace orvyn::platform
