/*
 * Chooses a base path from the environment or the user id, then creates or verifies it.
 * WindowsDirectory goes through RuntimeDirectory first, because mkdir makes only the last path
 * component and the parent must already have passed.
 */
#include "platform/ipc/runtime_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orvyn::platform {
namespace {

// Made when missing; an existing entry must be a real folder of ours with no access for others.
bool EnsurePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat info {};
  // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it leads to a folder
  // of this user.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
    return false;
  }
  // Mode 0755 leaves 055 under the mask and is tightened to 0700; mode 0700 leaves 0 and skips
  // chmod.
  return (info.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

std::optional<std::string> Base() {
  if (const char* forced = std::getenv(kRuntimeDirectoryVariable); forced && *forced) {
    return std::string(forced);
  }
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') {
    return std::string(xdg) + "/halcyon";
  }
  return "/tmp/halcyon-" + std::to_string(::getuid());
}

}  // namespace

std::optional<std::string> RuntimeDirectory() {
  std::optional<std::string> base = Base();
  if (!base || !EnsurePrivateFolder(*base)) {
    return std::nullopt;
  }
  return base;
}

std::optional<std::string> WindowsDirectory() {
  std::optional<std::string> base = RuntimeDirectory();
  if (!base) {
    return std::nullopt;
  }
  std::string windows = *base + "/windows";
  if (!EnsurePrivateFolder(windows)) {
    return std::nullopt;
  }
  return windows;
}

}  // namespace orvyn::platform
