/*
 * Gets the system's answers through POSIX calls and turns errno into the Win32 number the library
 * is expected to report; registry keys are looked up as folders of the store.
 */
#include <dirent.h>
#include <errno.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "installsupport/exports/tests/brix_test_system.h"
#include "platform/core/environment.h"
#include "platform/core/win32_error.h"

namespace orvyn::installsupport {

char16_t WalkSeparator() {
  return u'/';
}

int SearchErrorOf(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing != nullptr) {
    ::closedir(listing);
    return 0;
  }
  return platform::Win32ErrorFromErrno(errno);
}

int FreeSpaceErrorOf(const std::string& path) {
  struct statvfs volume {};
  return ::statvfs(path.c_str(), &volume) == 0 ? 0 : platform::Win32ErrorFromErrno(errno);
}

bool MakerKeyExists(const std::string& subkey) {
  // Without the variable the path is relative and starts at the current folder, so tests set it
  // first.
  std::filesystem::path key = platform::GetEnvironmentValue("XDG_CONFIG_HOME").value_or("");
  key = key / "halcyon-registry/HKLM/SOFTWARE/Kestrel";
  if (!subkey.empty())
    key /= subkey;
  return std::filesystem::is_directory(key);
}

}  // namespace orvyn::installsupport
