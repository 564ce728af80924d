#pragma once
// UTF-8 and UTF-16 of names and paths that must convert exactly. Paths are UTF-8 on both systems
// (the platform's file system takes and gives UTF-8), whatever the system's ANSI code page is;
// text that does not convert both ways unchanged (bytes that are not UTF-8, unpaired surrogates)
// is refused rather than replaced.
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::configbackup {

std::optional<std::u16string> ExactUtf16FromUtf8(std::string_view utf8);
std::optional<std::string> ExactUtf8FromUtf16(std::u16string_view utf16);

}  // namespace orvyn::configbackup
