#include "platform/core/file_name_text.h"

#include "platform/core/wide_text.h"

namespace orvyn::platform {

// The file layer hands names over as the UTF-8 of the system's UTF-16, and takes only UTF-8.
Utf16String FileNameToUtf16(std::string_view name) {
  return Utf8ToUtf16(name);
}

std::optional<std::string> FileNameFromUtf16(Utf16View name) {
  return Utf16ToUtf8Exact(name);
}

}  // namespace orvyn::platform
