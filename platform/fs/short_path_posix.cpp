#include "platform/fs/short_path.h"

namespace orvyn::platform::fs {

// Linux names have no second spelling.
std::optional<Utf16String> ShortPathName(Utf16View) {
  return std::nullopt;
}

}  // namespace orvyn::platform::fs
