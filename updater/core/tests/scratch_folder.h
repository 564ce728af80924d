#pragma once
// The shared temporary folder, where Path() alone names the folder itself. Its paths are spelled
// with forward slashes, as the updater spells the paths it resolves, on every system.

#include <filesystem>
#include <string>

#include "testsupport/temp_folder.h"
#include "testsupport/utf8_path.h"

namespace orvyn::updater::testing {

class ScratchFolder : public testsupport::TempFolder {
 public:
  ScratchFolder()
      : testsupport::TempFolder("updater"),
        m_path(testsupport::GenericUtf8Text(testsupport::Utf8Path(Root()))) {}

  const std::string& Path() const { return m_path; }
  std::string Path(const std::string& relative) const { return m_path + "/" + relative; }
  std::string operator/(const std::string& relative) const { return Path(relative); }
  // Follows links: a link to nothing is not there.
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(testsupport::Utf8Path(Path(relative)));
  }
  // Makes a symbolic link to a folder; false on a system that makes none.
  static bool MakeFolderLink(const std::string& target, const std::string& link) {
    std::error_code error;
    std::filesystem::create_directory_symlink(testsupport::Utf8Path(target),
                                              testsupport::Utf8Path(link), error);
    return !error && std::filesystem::is_symlink(testsupport::Utf8Path(link));
  }

 private:
  std::string m_path;
};

}  // namespace orvyn::updater::testing
