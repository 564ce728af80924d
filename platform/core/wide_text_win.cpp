/*
 * Both conversions ask the system twice: first without a buffer for the length, then to fill a
 * string of that size. Flags of 0 let malformed input through as replacement characters instead of
 * failing the call.
 */
#include "platform/core/wide_text.h"

#include <windows.h>

#include <climits>

#include "platform/core/utf16_win.h"

namespace orvyn::platform {

Utf16String Utf8ToUtf16(std::string_view utf8) {
  // The system call takes its length as an int and fails on 0, so neither case reaches it.
  if (utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX))
    return {};
  const int length = static_cast<int>(utf8.size());
  const int needed = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (needed <= 0)
    return {};
  // The input length was given explicitly, so `needed` counts no terminating zero.
  Utf16String wide(static_cast<size_t>(needed), u'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, AsWide(wide), needed);
  return wide;
}

std::string Utf16ToUtf8(Utf16View utf16) {
  if (utf16.empty() || utf16.size() > static_cast<size_t>(INT_MAX))
    return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
  const int length = static_cast<int>(utf16.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0)
    return {};
  std::string utf8(static_cast<size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace orvyn::platform
