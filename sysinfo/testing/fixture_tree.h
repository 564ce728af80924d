#pragma once
// The shared temporary folder that tests fill with small files (a boot configuration, a fake
// /proc or /sys), with folders and links made by name.
#include <string>

#include "testsupport/temp_folder.h"

namespace orvyn::sysinfo::testing {

class FixtureTree : public testsupport::TempFolder {
 public:
  FixtureTree() : testsupport::TempFolder("orvyn-sysinfo") {}

  // An empty relative path names the folder itself.
  std::string Path(const std::string& relative) const;
  void MakeFolder(const std::string& relative) const;
  // A symbolic link at `relative` pointing at `target` (taken as it is).
  void Link(const std::string& relative, const std::string& target) const;
};

}  // namespace orvyn::sysinfo::testing
