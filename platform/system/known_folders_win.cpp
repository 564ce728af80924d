/*
 * Answers from the Windows shell, module and volume calls, converting between the UTF-8 of callers
 * and the UTF-16 of the system at the edges. A failed system call gives nothing rather than a
 * partial result.
 */
#include "platform/system/known_folders.h"

#include "platform/core/utf8_wide_win.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
// The system's ANSI/wide switch macro would rename ours.
#undef GetModuleFileName

namespace orvyn::platform {

std::optional<std::string> GetDocumentsFolder() {
  PWSTR path = nullptr;
  // The memory behind path is the caller's to free whatever the result, so it is freed on success
  // and failure alike; CoTaskMemFree accepts null.
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(result) && path != nullptr && *path != L'\0')
    folder = Utf8FromWide(path);
  ::CoTaskMemFree(path);
  return folder;
}

std::optional<std::string> GetModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A path that fits returns its length without the terminator; a cut one returns the buffer
    // size. Doubling goes from 260 through 520 and on to 33280, the last size tried.
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return Utf8FromWide(path);
    }
    // Cut short: long paths need a larger buffer.
    if (path.size() >= 32768)
      return std::nullopt;
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> GetVolumeFileSystemName(const std::string& path) {
  const std::wstring widePath = WideFromUtf8(path);
  // A path that does not exist has no volume to tell.
  if (widePath.empty() || ::GetFileAttributesW(widePath.c_str()) == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  wchar_t volume[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(widePath.c_str(), volume, MAX_PATH + 1))
    return std::nullopt;
  wchar_t name[MAX_PATH + 1] = {};
  if (!::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1))
    return std::nullopt;
  return Utf8FromWide(name);
}

}  // namespace orvyn::platform
