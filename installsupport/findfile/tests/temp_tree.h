#pragma once
// A temporary folder for tests, removed with everything in it (links are removed, not followed).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvyn::installsupport {

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/installsupport-test-XXXXXX";
    if (::mkdtemp(pattern) != nullptr)
      m_root = pattern;
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  std::filesystem::path Path(const std::string& relative) const { return m_root / relative; }

  void File(const std::string& relative, const std::string& contents = "x") const {
    std::filesystem::create_directories(Path(relative).parent_path());
    std::ofstream(Path(relative)) << contents;
  }
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  bool Exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(Path(relative), ec));
  }

 private:
  std::filesystem::path m_root;
};

}  // namespace orvyn::installsupport
