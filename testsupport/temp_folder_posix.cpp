#include "testsupport/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace orvyn::testsupport {

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a temporary folder from %s\n", pattern.c_str());
    std::abort();
  }
  m_root = pattern;
}

TempFolder::~TempFolder() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // A folder without write or search rights would stop the clean-up of a user who is not root.
  ::chmod(m_root.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(m_root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      ::chmod(it->path().c_str(), 0755);
  }
  fs::remove_all(m_root, ignored);
}

}  // namespace orvyn::testsupport
