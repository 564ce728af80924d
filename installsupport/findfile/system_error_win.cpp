/*
 * Repeats the failed search or volume query directly against Windows, so that GetLastError
 * supplies the number the errno value cannot carry; the mapped errno value is the answer only when
 * the repeat succeeds.
 */
#include "platform/ui/win32_api.h"

#include <algorithm>

#include "installsupport/findfile/system_error.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/core/win32_error.h"

namespace orvyn::installsupport {
namespace {

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = platform::WideFromUtf8(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

}  // namespace

// Should the second attempt succeed (the folder came meanwhile), the layer's answer stands.
int SearchStartError(const std::string& folder, int errnoValue) {
  WIN32_FIND_DATAW found{};
  // The "\\*" searches inside the folder; without it the call would look up the folder's own name
  // and could succeed on one that cannot be listed.
  const HANDLE search = ::FindFirstFileW((SystemPath(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return static_cast<int>(::GetLastError());
  ::FindClose(search);
  return platform::Win32ErrorFromErrno(errnoValue);
}

int FreeSpaceError(const std::string& path, int errnoValue) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(SystemPath(path).c_str(), &available, nullptr, nullptr))
    return static_cast<int>(::GetLastError());
  return platform::Win32ErrorFromErrno(errnoValue);
}

}  // namespace orvyn::installsupport
