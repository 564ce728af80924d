#pragma once
// The user folder that the boot program's "-userpath=" option and the launcher's UserPath argument
// name. Both programs read it here, so that they never settle on two different folders (and two
// different boot configurations and downloads).
#include <cstddef>
#include <optional>
#include <string>

namespace orvyn::suite {

// UTF-16 units of a user folder, terminator included: the programs build their paths in it in
// buffers of this size.
inline constexpr size_t USER_PATH_FIELD = 260;

// The text (UTF-8, the ANSI code page here) as UTF-16; nothing when it does not fit the field. A
// program refuses such a folder with its box rather than use another one in its place.
std::optional<std::u16string> ReadUserPathArgument(const std::string& text);

}  // namespace orvyn::suite
