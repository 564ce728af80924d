/*
 * Converts UTF-8 to wide text in two system calls, one to measure and one to fill.
 */
#include "platform/ui/wide_text_win.h"

#include "platform/ui/win32_api.h"

namespace orvyn::platform::detail {

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  // The length is passed, so no terminator is counted; a failure gives 0 and an empty result.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
  }
  return wide;
}

}  // namespace orvyn::platform::detail
