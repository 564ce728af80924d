#pragma once
// The shared temporary folder, where Path() alone names the folder itself.
#include <string>

#include "testsupport/temp_folder.h"

namespace orvyn::launcher::testing {

class TempFolder : public testsupport::TempFolder {
 public:
  TempFolder() : testsupport::TempFolder("launcher") {}

  using testsupport::TempFolder::Path;
  const std::string& Path() const { return Root(); }
};

}  // namespace orvyn::launcher::testing
