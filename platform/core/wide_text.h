#pragma once
// UTF-8 and the system's wide text, for the Windows side of the platform layer, where text from
// the suite (UTF-8) meets the wide calls. Invalid input is never refused: what does not decode
// becomes U+FFFD.
#include <string>
#include <string_view>

#include "platform/core/utf16.h"

namespace orvyn::platform {

Utf16String Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(Utf16View utf16);

}  // namespace orvyn::platform
