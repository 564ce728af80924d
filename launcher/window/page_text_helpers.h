#pragma once
// Small text pieces of the page calls: UTF-8 to UTF-16, numbers, escaped strings from UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvyn::launcher {

std::u16string Utf16Of(std::string_view utf8);
std::string Utf8Of(std::u16string_view text);
void AppendNumber(std::u16string& out, int64_t value);
// The text as the body of a script string literal.
void AppendScriptText(std::u16string& out, std::string_view utf8);

}  // namespace orvyn::launcher
