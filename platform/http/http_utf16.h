#pragma once
// UTF-8 <-> UTF-16 for the texts that cross the HTTP seam; invalid sequences become U+FFFD.

#include <string>
#include <string_view>

namespace orvyn::platform {

std::string HttpUtf16ToUtf8(std::u16string_view text);
std::u16string HttpUtf8ToUtf16(std::string_view text);

}  // namespace orvyn::platform
