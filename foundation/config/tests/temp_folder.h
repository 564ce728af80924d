#pragma once
// The shared temporary folder with the few more helpers these tests use by file name.

#include <string>

#include "platform/core/wide_text.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::foundation {

class TempFolder : public testsupport::TempFolder {
 public:
  TempFolder() : testsupport::TempFolder("orvyn-config") {}

  std::u16string WidePath(const std::string& name) const {
    return platform::Utf8ToUtf16(Path(name));
  }
  bool Exists(const std::string& name) const { return testsupport::Exists(Path(name)); }
  size_t EntryCount() const { return testsupport::NamesIn(Root()).size(); }
};

}  // namespace orvyn::foundation
