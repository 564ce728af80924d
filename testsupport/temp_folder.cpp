#include "testsupport/temp_folder.h"

#include "testsupport/test_files.h"

namespace orvyn::testsupport {

void TempFolder::Write(const std::string& relative, std::string_view bytes) const {
  WriteText(Path(relative), bytes);
}

std::string TempFolder::Read(const std::string& relative) const {
  return ReadText(Path(relative));
}

}  // namespace orvyn::testsupport
