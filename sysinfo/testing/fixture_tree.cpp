#include "sysinfo/testing/fixture_tree.h"

#include <filesystem>

#include "testsupport/utf8_path.h"

namespace orvyn::sysinfo::testing {

std::string FixtureTree::Path(const std::string& relative) const {
  return relative.empty() ? Root() : testsupport::TempFolder::Path(relative);
}

void FixtureTree::MakeFolder(const std::string& relative) const {
  std::filesystem::create_directories(testsupport::Utf8Path(Path(relative)));
}

void FixtureTree::Link(const std::string& relative, const std::string& target) const {
  const std::filesystem::path path = testsupport::Utf8Path(Path(relative));
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::create_symlink(testsupport::Utf8Path(target), path);
}

}  // namespace orvyn::sysinfo::testing
