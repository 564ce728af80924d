/*
 * Lists this process's open files below a folder by reading the links in /proc/self/fd.
 */
#include <algorithm>
#include <filesystem>

#include "updater/core/tests/open_files.h"

namespace orvyn::updater::testing {

std::vector<std::string> OpenFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // The added slash keeps a sibling out: "/tmp/ab/x" does not lie in "/tmp/a". Links that cannot
    // be read are skipped.
    if (!error && target.rfind(folder + "/", 0) == 0)
      names.push_back(target.substr(folder.size() + 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvyn::updater::testing
