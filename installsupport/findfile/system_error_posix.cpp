/*
 * Answers both questions by mapping the errno value alone; the folder or path given plays no part
 * here.
 */
#include "installsupport/findfile/system_error.h"

#include "platform/core/win32_error.h"

namespace orvyn::installsupport {

int SearchStartError(const std::string&, int errnoValue) {
  return platform::Win32ErrorFromErrno(errnoValue);
}

int FreeSpaceError(const std::string&, int errnoValue) {
  return platform::Win32ErrorFromErrno(errnoValue);
}

}  // namespace orvyn::installsupport
