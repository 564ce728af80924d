#pragma once
// A fresh folder under the system's temporary folder that tests fill with small files (a boot
// configuration, a fake /proc or /sys), removed with everything in it.
#include <string>

namespace orvyn::sysinfo::testing {

class FixtureTree {
 public:
  FixtureTree();
  ~FixtureTree();
  FixtureTree(const FixtureTree&) = delete;
  FixtureTree& operator=(const FixtureTree&) = delete;

  const std::string& Root() const { return m_root; }
  std::string Path(const std::string& relative) const;
  // Writes the file, making its folders.
  void Write(const std::string& relative, const std::string& bytes) const;
  void MakeFolder(const std::string& relative) const;
  // A symbolic link at `relative` pointing at `target` (taken as it is).
  void Link(const std::string& relative, const std::string& target) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string m_root;
};

}  // namespace orvyn::sysinfo::testing
