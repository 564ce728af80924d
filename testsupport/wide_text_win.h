/*
 * Converts in two calls each way: the first, without a buffer, returns the length needed, and the
 * second fills a string of that size. Lengths are passed explicitly, so no terminator is counted.
 */
#pragma once
// UTF-8 <-> UTF-16 for the Windows side of the test support, whose callers pass UTF-8.

#include <windows.h>

#include <string>

namespace orvyn::testsupport {

inline std::wstring WideFromUtf8(const std::string& text) {
  // The API treats a zero length as an error, so empty text is answered here.
  if (text.empty())
    return std::wstring();
  // Counted in UTF-16 units, not bytes: a two-byte "é" needs one.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

inline std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty())
    return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

}  // namespace orvyn::testsupport
