#pragma once
// The shared temporary folder, where Path() alone names the folder itself. Its paths are spelled
// with forward slashes, as the updater spells the paths it resolves, on every system.

#include <filesystem>
#include <string>

#include "testsupport/temp_folder.h"

namespace orvyn::updater::testing {

class ScratchFolder : public testsupport::TempFolder {
 public:
  ScratchFolder()
      : testsupport::TempFolder("updater"),
        m_path(std::filesystem::path(Root()).generic_string()) {}

  const std::string& Path() const { return m_path; }
  std::string Path(const std::string& relative) const { return m_path + "/" + relative; }
  std::string operator/(const std::string& relative) const { return Path(relative); }
  // Follows links: a link to nothing is not there.
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }
  // Makes a symbolic link to a folder; false on a system that makes none.
  static bool MakeFolderLink(const std::string& target, const std::string& link) {
    std::error_code error;
    std::filesystem::create_directory_symlink(target, link, error);
    return !error && std::filesystem::is_symlink(link);
  }

 private:
  std::string m_path;
};

}  // namespace orvyn::updater::testing
