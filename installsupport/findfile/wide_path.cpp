#include "installsupport/findfile/wide_path.h"

#include <algorithm>

#include "platform/core/ansi_code_page.h"

namespace orvyn::installsupport {

std::string NativePathFromWide(const char16_t* path) {
  std::string native;
  if (path == nullptr)
    return native;
  platform::Utf16ToAnsi(std::u16string_view(path), false, native);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::u16string WideFromNative(std::string_view path) {
  std::u16string wide;
  platform::AnsiToUtf16(path.data(), path.size(), false, wide);
  return wide;
}

}  // namespace orvyn::installsupport
