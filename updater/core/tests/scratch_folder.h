#pragma once
// The shared temporary folder, where Path() alone names the folder itself.

#include <filesystem>
#include <string>

#include "testsupport/temp_folder.h"

namespace orvyn::updater::testing {

class ScratchFolder : public testsupport::TempFolder {
 public:
  ScratchFolder() : testsupport::TempFolder("updater") {}

  using testsupport::TempFolder::Path;
  const std::string& Path() const { return Root(); }
  // Follows links: a link to nothing is not there.
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }
};

}  // namespace orvyn::updater::testing
