#include "installsupport/findfile/wide_path.h"

#include <algorithm>

#include "platform/core/wide_text.h"

namespace orvyn::installsupport {

std::string NativePathFromWide(const char16_t* path) {
  if (path == nullptr)
    return {};
  std::string native = platform::Utf16ToUtf8(std::u16string_view(path));
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace orvyn::installsupport
