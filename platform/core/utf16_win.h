#pragma once
// The suite's UTF-16 text handed to and taken from the wide Windows calls, whose wchar_t is the
// same 16-bit unit.
#include <cstddef>
#include <cwchar>

#include "platform/core/utf16.h"

namespace orvyn::platform {

static_assert(sizeof(wchar_t) == sizeof(Utf16Char), "Windows' wchar_t is a UTF-16 unit");

inline const wchar_t* AsWide(const Utf16String& text) noexcept {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// For calls that write into a buffer the caller sized.
inline wchar_t* AsWide(Utf16String& text) noexcept {
  return reinterpret_cast<wchar_t*>(text.data());
}

inline Utf16String FromWide(const wchar_t* text, size_t length) {
  return Utf16String(reinterpret_cast<const Utf16Char*>(text), length);
}

// A zero-terminated wide text; empty for null.
inline Utf16String FromWide(const wchar_t* text) {
  return text != nullptr ? FromWide(text, std::wcslen(text)) : Utf16String();
}

}  // namespace orvyn::platform
