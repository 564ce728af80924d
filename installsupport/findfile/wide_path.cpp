/*
 * Converts an installer path to the file layer's form, and leaves the optional empty when the
 * conversion refuses the text.
 */
#include "installsupport/findfile/wide_path.h"

#include <algorithm>

#include "platform/core/file_name_text.h"

namespace orvyn::installsupport {

std::optional<std::string> NativePathFromWide(const char16_t* path) {
  // Checked first because a string view cannot be built from a null pointer.
  if (path == nullptr)
    return std::string();
  std::optional<std::string> native = platform::FileNameFromUtf16(std::u16string_view(path));
  if (native)
    std::replace(native->begin(), native->end(), '\\', '/');
  return native;
}

}  // namespace orvyn::installsupport
