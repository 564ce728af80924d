/*
 * Supplies the POSIX answers the tests expect; a missing folder and a path below one give the same
 * error here.
 */
#include "installsupport/findfile/tests/system_facts.h"
#include "platform/core/win32_error.h"

namespace orvyn::installsupport {

char16_t SystemSeparator() {
  return u'/';
}

int MissingFolderSearchError() {
  return platform::ERROR_FILE_NOT_FOUND;
}

int MissingPathSpaceError() {
  return platform::ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> FileSystemRoots() {
  return {"/", "///"};
}

}  // namespace orvyn::installsupport
