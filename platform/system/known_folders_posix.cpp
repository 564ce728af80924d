/*
 * Answers from the environment, the password database, /proc and statfs. Parsing of user-dirs.dirs
 * and naming of file systems are left to the shared functions, which take plain values.
 */
#include "platform/system/known_folders.h"

#include <pwd.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace orvyn::platform {
namespace {

std::optional<std::string> HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return std::string(pw->pw_dir);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> GetDocumentsFolder() {
  auto home = HomeFolder();
  // Checked before home is required, so an absolute path here works even for a user without a home
  // folder; a relative one is ignored.
  if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env == '/')
    return std::string(env);
  if (!home)
    return std::nullopt;
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else {
    config = *home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    if (auto documents = ParseUserDirsDocuments(text.str(), *home))
      return documents;
  }
  return *home + "/Documents";
}

std::optional<std::string> GetModuleFileName() {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink writes no terminator and cuts a long path without an error, so a full buffer counts
  // as failure: 4095 bytes is the longest path returned.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
    return std::nullopt;
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::optional<std::string> GetVolumeFileSystemName(const std::string& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0)
    return std::nullopt;
  return FileSystemNameForMagic(static_cast<int64_t>(info.f_type));
}

}  // namespace orvyn::platform
