/*
 * Picks the folder for the lock files and turns mutex names into file names that fit in it.
 */
#include "platform/mutex/lock_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/runtime_folder.h"

namespace orvyn::platform {
namespace {

constexpr size_t kMaxFileName = 255;

bool IsUsableFolder(const char* path) {
  struct stat info {};
  // lstat does not follow a link, so a link to a folder is refused; adding files needs both write
  // and search permission.
  return ::lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

// The shared folder is made world-writable with the sticky bit, as /tmp is, so each user's
// processes can add lock files and none can remove another user's.
bool EnsureSharedFolder(const char* path) {
  // mkdir's mode is cut by the umask (022 would leave 01755), so the process that made the folder
  // sets the mode again.
  if (::mkdir(path, 01777) == 0)
    ::chmod(path, 01777);
  return IsUsableFolder(path);
}

}  // namespace

std::optional<std::string> GetMutexLockFolder() {
  if (const char* forced = std::getenv(LOCK_DIR_VARIABLE); forced != nullptr && *forced != '\0') {
    const std::string folder(forced);
    if (folder.front() != '/')
      return std::nullopt;
    ::mkdir(folder.c_str(), 0700);
    // An unusable forced folder ends the search rather than falling back to the real ones. mkdir's
    // result can be ignored because this check covers a folder that already existed.
    if (!IsUsableFolder(folder.c_str()))
      return std::nullopt;
    return folder;
  }
  if (EnsureSharedFolder(SHARED_LOCK_FOLDER))
    return std::string(SHARED_LOCK_FOLDER);
  return GetRuntimeFolder();
}

std::optional<std::string> MutexLockFileName(std::string_view mutexName) {
  if (mutexName.empty())
    return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (const char c : mutexName) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
    if (plain) {
      file += c;
    } else {
      // '%' is itself escaped, so two names never share a file: "Global\App" becomes
      // "Global%5CApp.lock".
      file += '%';
      file += kHex[byte >> 4];
      file += kHex[byte & 0x0F];
    }
  }
  file += ".lock";
  // The limit includes the suffix: 250 plain bytes just fit, but only 83 escaped ones do.
  if (file.size() > kMaxFileName)
    return std::nullopt;
  return file;
}

}  // namespace orvyn::platform
