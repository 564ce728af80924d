#include "installsupport/findfile/wide_path.h"

#include "platform/core/wide_text.h"

namespace orvyn::installsupport {

std::u16string WideFromNative(std::string_view path) {
  return platform::Utf8ToUtf16(path);
}

}  // namespace orvyn::installsupport
