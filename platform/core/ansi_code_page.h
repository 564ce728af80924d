#pragma once
// The ANSI code page is UTF-8 here. Conversions keep the contract of the multi-byte/wide calls:
// they either fail on invalid input (strict) or replace what does not decode by U+FFFD.
#include <cstddef>
#include <string>

#include "platform/core/utf16.h"

namespace orvyn::platform {

inline constexpr unsigned ANSI_CODE_PAGE = 65001;
inline constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// ANSI (UTF-8) bytes -> UTF-16. length npos = up to and excluding the first zero byte.
// strict: any invalid sequence (bad lead byte, missing continuation, overlong form, encoded
// surrogate, beyond U+10FFFF) makes the call fail; otherwise each bad byte becomes U+FFFD.
// Returns false (out unchanged) only in strict mode on invalid input.
bool AnsiToUtf16(const char* bytes, size_t length, bool strict, Utf16String& out);

// UTF-16 -> ANSI (UTF-8) bytes. Unpaired surrogates become U+FFFD unless strict, where they make
// the call fail (out unchanged).
bool Utf16ToAnsi(Utf16View utf16, bool strict, std::string& out);

}  // namespace orvyn::platform
