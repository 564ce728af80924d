/*
 * Picks the run-time folder from the environment, trims its path, then makes it or accepts an
 * existing one after checking its type and owner.
 */
#include "platform/core/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orvyn::platform {
namespace {

// Unset and empty read alike, so an empty variable falls through to the next choice.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path, unsigned mode) {
  if (path.empty() || path.front() != '/')
    return false;
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) {
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
  } else if (errno != EEXIST) {
    return false;
  }
  struct stat info {};
  // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test below.
  if (::lstat(path.c_str(), &info) != 0)
    return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

std::optional<std::string> GetRuntimeFolder() {
  std::string folder = Environment(RUNTIME_DIR_VARIABLE);
  if (folder.empty()) {
    const std::string xdg = Environment("XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg.front() == '/')
      folder = xdg + "/halcyon";
    else
      folder = "/tmp/halcyon-" + std::to_string(::geteuid());
  }
  // With a trailing slash lstat would follow a link to its target. A lone "/" is kept.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  if (!EnsurePrivateFolder(folder, 0700))
    return std::nullopt;
  return folder;
}

}  // namespace orvyn::platform
