/*
 * Gets the system's answers from the Win32 calls themselves, so error numbers need no translation.
 * UTF-8 paths are widened first, and file paths get back-slashes.
 */
#include "platform/ui/win32_api.h"

#include <algorithm>

#include "installsupport/exports/tests/brix_test_system.h"
#include "platform/core/utf8_wide_win.h"

namespace orvyn::installsupport {
namespace {

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = platform::WideFromUtf8(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

}  // namespace

char16_t WalkSeparator() {
  return u'\\';
}

int SearchErrorOf(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  // The pattern asks for the folder's contents; without "\*" the call would find the folder's own
  // entry in its parent.
  const HANDLE search = ::FindFirstFileW((SystemPath(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return static_cast<int>(::GetLastError());
  ::FindClose(search);
  return 0;
}

int FreeSpaceErrorOf(const std::string& path) {
  ULARGE_INTEGER available{};
  if (::GetDiskFreeSpaceExW(SystemPath(path).c_str(), &available, nullptr, nullptr))
    return 0;
  return static_cast<int>(::GetLastError());
}

bool MakerKeyExists(const std::string& subkey) {
  std::wstring path = L"SOFTWARE\\Kestrel";
  if (!subkey.empty())
    path += L"\\" + platform::WideFromUtf8(subkey);
  HKEY key = nullptr;
  // Any failure counts as absent, denied access included, not only a missing key.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

}  // namespace orvyn::installsupport
