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

std::string ExpandHome(std::string value, std::string_view home) {
  if (value.rfind("$HOME", 0) == 0)
    value = std::string(home) + value.substr(5);
  return value;
}

}  // namespace

std::optional<std::string> ParseUserDirsDocuments(std::string_view text, std::string_view home) {
  std::istringstream in{std::string(text)};
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0)
      continue;
    std::string value = line.substr(start + kKey.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    value = ExpandHome(value, home);
    if (!value.empty() && value.front() == '/')
      return value;
  }
  return std::nullopt;
}

std::optional<std::string> GetDocumentsFolder() {
  auto home = HomeFolder();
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
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
    return std::nullopt;
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string FileSystemNameForMagic(int64_t magic) {
  switch (magic) {
    case 0x5346544E:
      return "NTFS";
    case 0x4D44:
      return "FAT32";
    case 0x2011BAB0:
      return "exFAT";
    case 0x15013346:
      return "UDF";
    case 0x9660:
      return "CDFS";
    case 0xEF53:
      return "ext4";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x01021994:
      return "tmpfs";
    case 0x794C7630:
      return "overlay";
    default:
      return "unknown";
  }
}

std::optional<std::string> GetVolumeFileSystemName(const std::string& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0)
    return std::nullopt;
  return FileSystemNameForMagic(static_cast<int64_t>(info.f_type));
}

}  // namespace orvyn::platform
