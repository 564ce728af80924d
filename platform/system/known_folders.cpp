/*
 * Turns text and numbers already obtained from the system into the folder and file-system names
 * callers want, without touching the disk or the environment.
 */
#include "platform/system/known_folders.h"

#include <sstream>

namespace orvyn::platform {
namespace {

std::string ExpandHome(std::string value, std::string_view home) {
  // "$HOME/Docs" with home "/home/u" becomes "/home/u/Docs"; 5 is the length of "$HOME".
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
    // Must come before the quote test: a trailing carriage return or blank would hide the closing
    // quote.
    while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    value = ExpandHome(value, home);
    // Only an absolute path is accepted; an empty or relative value lets the search go on to later
    // lines.
    if (!value.empty() && value.front() == '/')
      return value;
  }
  return std::nullopt;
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

}  // namespace orvyn::platform
