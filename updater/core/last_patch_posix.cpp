#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "updater/core/last_patch.h"

namespace orvyn::updater {

// The name goes at once, but the kernel gives the patch's cached pages and its blocks back only
// as the last handle closes, which for a patch of a gigabyte takes a good part of a second:
// closing `held` after the caller has its report spares the caller that wait.
void DeleteLastPatch(const foundation::Utf8String& path, foundation::Win32File& held,
                     uint32_t retryIntervalMs) {
  foundation::ScopedErrorSuppression quiet;
  held.Open(path, "rb", 0);
  foundation::FileUtil::Delete(path, false, 0, retryIntervalMs);
}

}  // namespace orvyn::updater
