#include "installsupport/findfile/wide_path.h"

#include <algorithm>

#include "platform/core/file_name_text.h"

namespace orvyn::installsupport {

// The installer reads the paths with the system's own separator.
std::u16string WideFromNative(std::string_view path) {
  std::u16string wide = platform::FileNameToUtf16(path);
  std::replace(wide.begin(), wide.end(), u'/', u'\\');
  return wide;
}

std::string_view PathSeparators() {
  return "/\\";
}

}  // namespace orvyn::installsupport
