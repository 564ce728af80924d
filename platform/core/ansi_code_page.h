#pragma once
// Conversions between the ANSI code page and UTF-16, with the contract of the multi-byte/wide
// calls: they either fail on invalid input (strict) or replace what does not convert. On Linux
// the ANSI code page is UTF-8, and what does not decode becomes U+FFFD; on Windows it is the
// system's own, converted by the system.
#include <cstddef>
#include <string>

#include "platform/core/utf16.h"

namespace orvyn::platform {

inline constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// ANSI bytes -> UTF-16. length npos = up to and excluding the first zero byte.
// strict: any invalid sequence (in UTF-8: bad lead byte, missing continuation, overlong form,
// encoded surrogate, beyond U+10FFFF) makes the call fail; otherwise each bad byte becomes
// U+FFFD (on Windows, what the system puts for it). Returns false (out unchanged) only in strict
// mode on invalid input.
bool AnsiToUtf16(const char* bytes, size_t length, bool strict, Utf16String& out);

// UTF-16 -> ANSI bytes. Unpaired surrogates (and on Windows, characters the code page lacks)
// become a replacement (U+FFFD in UTF-8, the code page's default character otherwise) unless
// strict, where they make the call fail (out unchanged).
bool Utf16ToAnsi(Utf16View utf16, bool strict, std::string& out);

}  // namespace orvyn::platform
