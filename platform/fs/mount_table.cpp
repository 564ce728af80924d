/*
 * Walks the mount table line by line, cuts out the mount point field, decodes its octal escapes
 * and keeps the longest one that holds the path. Paths are compared as text, so links and ".."
 * must be resolved beforehand.
 */
#include "platform/fs/mount_table.h"

namespace orvyn::platform::fs {
namespace {

// Counted from 0, so Field steps over four blanks to reach it.
constexpr size_t MOUNT_POINT_FIELD = 4;

// The table writes a blank, a tab, a line feed and a backslash in a path as "\" and three octal
// digits.
std::string Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      int value = 0;
      bool octal = true;
      for (size_t k = 1; k <= 3 && octal; ++k) {
        const char digit = field[i + k];
        octal = digit >= '0' && digit <= '7';
        value = value * 8 + (digit - '0');
      }
      // "\040" gives 4 * 8 = 32, a blank, and uses up four characters; a backslash without three
      // octal digits after it is copied as it stands.
      if (octal) {
        out.push_back(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::string_view Field(std::string_view line, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = line.find(' ', start);
    if (start == std::string_view::npos)
      return {};
    ++start;
  }
  // In the last field find gives npos, and substr cuts the oversized count to the end of the line.
  return line.substr(start, line.find(' ', start) - start);
}

bool Holds(std::string_view mountPoint, std::string_view path) {
  if (mountPoint == "/")
    return true;
  // The prefix must end at a folder boundary: "/mnt/a" holds "/mnt/a/b" but not "/mnt/ab".
  return path.substr(0, mountPoint.size()) == mountPoint &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::string MountPointInTable(std::string_view mountInfo, std::string_view resolvedPath) {
  std::string best = "/";
  size_t at = 0;
  while (at < mountInfo.size()) {
    size_t end = mountInfo.find('\n', at);
    if (end == std::string_view::npos)
      end = mountInfo.size();
    const std::string_view field = Field(mountInfo.substr(at, end - at), MOUNT_POINT_FIELD);
    at = end + 1;
    if (field.empty() || field[0] != '/')
      continue;
    const std::string mountPoint = Unescaped(field);
    if (Holds(mountPoint, resolvedPath) && mountPoint.size() > best.size())
      best = mountPoint;
  }
  return best;
}

}  // namespace orvyn::platform::fs
