#include "installsupport/findfile/tests/system_facts.h"
#include "platform/core/win32_error.h"

namespace orvyn::installsupport {

char16_t SystemSeparator() {
  return u'\\';
}

// The system tells a missing folder on the way from a missing file.
int MissingFolderSearchError() {
  return platform::ERROR_PATH_NOT_FOUND;
}

int MissingPathSpaceError() {
  return platform::ERROR_PATH_NOT_FOUND;
}

std::vector<std::string> FileSystemRoots() {
  return {"C:/", "C:\\", "C://"};
}

}  // namespace orvyn::installsupport
