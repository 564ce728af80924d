#pragma once
// The shared temporary folder seen as paths, with files and folders made by name (links are
// removed with it, not followed).
#include <filesystem>
#include <string>

#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::installsupport {

class TempTree {
 public:
  std::filesystem::path Root() const { return testsupport::Utf8Path(m_folder.Root()); }
  std::filesystem::path Path(const std::string& relative) const {
    return testsupport::Utf8Path(m_folder.Path(relative));
  }

  void File(const std::string& relative, const std::string& contents = "x") const {
    m_folder.Write(relative, contents);
  }
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  bool Exists(const std::string& relative) const {
    return testsupport::Exists(m_folder.Path(relative));
  }

 private:
  testsupport::TempFolder m_folder{"installsupport-test"};
};

}  // namespace orvyn::installsupport
