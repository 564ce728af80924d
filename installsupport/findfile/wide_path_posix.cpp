/*
 * Hands paths to the UTF-16 conversion without touching separators, since '/' serves both sides
 * here.
 */
#include "installsupport/findfile/wide_path.h"

#include "platform/core/file_name_text.h"

namespace orvyn::installsupport {

std::u16string WideFromNative(std::string_view path) {
  return platform::FileNameToUtf16(path);
}

std::string_view PathSeparators() {
  return "/";
}

}  // namespace orvyn::installsupport
