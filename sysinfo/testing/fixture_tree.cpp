#include "sysinfo/testing/fixture_tree.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvyn::sysinfo::testing {

FixtureTree::FixtureTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvyn-sysinfo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a fixture folder");
  m_root = pattern;
}

FixtureTree::~FixtureTree() {
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

std::string FixtureTree::Path(const std::string& relative) const {
  return relative.empty() ? m_root : m_root + "/" + relative;
}

void FixtureTree::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path path = Path(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void FixtureTree::MakeFolder(const std::string& relative) const {
  std::filesystem::create_directories(Path(relative));
}

void FixtureTree::Link(const std::string& relative, const std::string& target) const {
  std::filesystem::path path = Path(relative);
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::create_symlink(target, path);
}

std::string FixtureTree::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orvyn::sysinfo::testing
