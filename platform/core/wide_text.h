#pragma once
// UTF-8 and UTF-16, whatever the system's code page: where text from the suite (UTF-8) meets the
// wide calls of Windows, and wherever UTF-16 text of the suite is read as UTF-8. The plain
// conversions never refuse input: what does not decode becomes U+FFFD.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/utf16.h"

namespace orvyn::platform {

Utf16String Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(Utf16View utf16);
// None when the text holds an unpaired surrogate: where a text names something, a replaced one
// would name something else.
std::optional<std::string> Utf16ToUtf8Exact(Utf16View utf16);
// None, for the same reason, when the bytes are not UTF-8.
std::optional<Utf16String> Utf8ToUtf16Exact(std::string_view utf8);
// Every unit kept, for text that is carried on before anyone reads it (a command line): an
// unpaired surrogate becomes the three bytes that would encode its value, which are not UTF-8, so
// a reader that must name something with the text refuses it (Utf8ToUtf16Exact, the file layer)
// where a replaced character would name something else.
std::string Utf16ToUtf8Lossless(Utf16View utf16);

}  // namespace orvyn::platform
