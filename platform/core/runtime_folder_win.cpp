/*
 * Picks the run-time folder from the environment or the user's local application data, trims it,
 * and passes it on as UTF-8. The folder is then created or found, and is accepted only if it is a
 * real directory whose owner is the user of the process token. The path must be absolute, so the
 * result does not hang on the current folder.
 */
#include <windows.h>
// <windows.h> first: the security calls need its types.
#include <aclapi.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/runtime_folder.h"
#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"

namespace orvyn::platform {
namespace {

std::wstring Environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value != nullptr ? std::wstring(value) : std::wstring();
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// "X:\..." or "\\server\share\...": the forms that do not depend on the current folder.
bool IsAbsolute(const std::wstring& path) {
  // The separator matters: "C:temp" is relative to the current folder of drive C and is refused.
  if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]))
    return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

struct LocalFreeDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};

bool OwnedByThisUser(const std::wstring& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  // The owner SID points into this descriptor, so the descriptor has to live until EqualSid has
  // run.
  const std::unique_ptr<void, LocalFreeDeleter> descriptorOwner(descriptor);
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  DWORD size = 0;
  // This first call only asks for the size, since the SID's length varies; size stays 0 if even
  // that fails, and the user then counts as unknown.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool known = size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  return known && EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

}  // namespace

// The mode has no meaning here: a folder made under the user's own profile folders inherits
// their access list, which keeps other users out.
bool EnsurePrivateFolder(const std::string& path, unsigned /*mode*/) {
  const Utf16String utf16 = Utf8ToUtf16(path);
  const std::wstring wide(AsWide(utf16), utf16.size());
  if (!IsAbsolute(wide))
    return false;
  // A folder that already exists is no failure here, but it has to pass the same checks below as a
  // new one.
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // The attributes are those of the entry itself, so a junction or symbolic link shows its reparse
  // point and is refused even when it leads to a folder.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  return OwnedByThisUser(wide);
}

std::optional<std::string> GetRuntimeFolder() {
  std::wstring folder = Environment(AsWide(Utf8ToUtf16(RUNTIME_DIR_VARIABLE)));
  if (folder.empty()) {
    const std::wstring local = Environment(L"LOCALAPPDATA");
    if (!IsAbsolute(local))
      return std::nullopt;
    folder = local + L"\\halcyon";
  }
  // Stopping at three characters keeps the root "C:\" whole; cut to "C:" it would no longer count
  // as absolute.
  while (folder.size() > 3 && IsSeparator(folder.back()))
    folder.pop_back();
  const std::string utf8 = Utf16ToUtf8(FromWide(folder.c_str(), folder.size()));
  if (!EnsurePrivateFolder(utf8, 0700))
    return std::nullopt;
  return utf8;
}

}  // namespace orvyn::platform
