#pragma once
// UTF-16 text: wide text is char16_t here, never wchar_t (which is 32-bit on Linux).
#include <string>
#include <string_view>

namespace orvyn::platform {

using Utf16Char = char16_t;
using Utf16String = std::u16string;
using Utf16View = std::u16string_view;

}  // namespace orvyn::platform
