/*
 * Writes the bytes to a temporary file beside the target and commits it over the target; the first
 * failing step skips the rest and its code is reported.
 */
#include "foundation/files/safe_file_write.h"

#include "foundation/files/native_path.h"
#include "foundation/files/temp_file.h"

namespace orvyn::foundation {

bool WriteFileReplacing(const Utf8String& path, const void* data, size_t size) {
  files_detail::TempFileBeside temp;
  int rc = temp.Create(files_detail::ToNativePath(path), false);
  if (rc == 0)
    rc = temp.WriteAll(data, size);
  if (rc == 0)
    rc = temp.Commit(true);
  if (rc != 0) {
    files_detail::ReportSystemError(rc);
    return false;
  }
  return true;
}

}  // namespace orvyn::foundation
