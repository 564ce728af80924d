#pragma once
// UTF-8 <-> UTF-16 for the Windows sides of the platform layer, whose callers pass UTF-8 text
// (names, paths, command lines) and whose system calls take wide text.

#include <windows.h>

#include <string>
#include <string_view>

namespace orvyn::platform {

// Bytes that are not UTF-8 become U+FFFD.
inline std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty())
    return std::wstring();
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
  }
  return wide;
}

inline std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty())
    return std::string();
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                          length, nullptr, nullptr);
  }
  return text;
}

}  // namespace orvyn::platform
