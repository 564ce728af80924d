/*
 * Splits path text at its last slash or backslash, without asking the file system.
 */
#include "tools/gameclient/client_paths.h"

namespace orvyn::tools {
namespace {

constexpr const char* kSeparators = "/\\";

}  // namespace

std::string FileName(const std::string& path) {
  const std::size_t last = path.find_last_of(kSeparators);
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string ParentFolderName(const std::string& path) {
  const std::size_t last = path.find_last_of(kSeparators);
  // "a.exe" and "/a.exe" have no folder name to give.
  if (last == std::string::npos || last == 0)
    return std::string();
  return FileName(path.substr(0, last));
}

}  // namespace orvyn::tools
