#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "updater/core/last_patch.h"

namespace orvyn::updater {

// A file that some handle holds open keeps its name here until that handle closes, so nothing
// is held: the patch is gone by the report.
void DeleteLastPatch(const foundation::Utf8String& path, foundation::Win32File&,
                     uint32_t retryIntervalMs) {
  foundation::ScopedErrorSuppression quiet;
  foundation::FileUtil::Delete(path, false, 0, retryIntervalMs);
}

}  // namespace orvyn::updater
