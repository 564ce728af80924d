#include "installsupport/findfile/wide_path.h"

#include <algorithm>

#include "platform/core/wide_text.h"

namespace orvyn::installsupport {

// The installer reads the paths with the system's own separator.
std::u16string WideFromNative(std::string_view path) {
  std::u16string wide = platform::Utf8ToUtf16(path);
  std::replace(wide.begin(), wide.end(), u'/', u'\\');
  return wide;
}

}  // namespace orvyn::installsupport
