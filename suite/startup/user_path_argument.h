#pragma once
// The user folder that the boot program's "-userpath=" option and the UserPath arguments of the
// launcher, the updater and the game name, in the ANSI code page. The programs write and read it
// here, so that they never settle on two different folders (and two different boot configurations
// and downloads).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::suite {

// UTF-16 units of a user folder, terminator included: the programs build their paths in it in
// buffers of this size.
inline constexpr size_t USER_PATH_FIELD = 260;

// The text in the ANSI code page as UTF-16; nothing when it does not decode or does not fit the
// field. A program refuses such a folder with its box rather than use another one in its place.
std::optional<std::u16string> ReadUserPathArgument(const std::string& text);

// The same for a folder in the suite's own text (UTF-8): the boot program's "-userpath=" as its
// command line names it, which no code page has spelled.
std::optional<std::u16string> ReadUserPathText(std::string_view utf8);

// The folder's text for those arguments. Where the code page cannot spell the folder (a Japanese
// name on a Western system), its short form, which reaches the same folder; nothing when it has
// none either: a replaced character would name another folder, and the program refuses it with
// its box.
std::optional<std::string> WriteUserPathArgument(const std::u16string& path);

// The short form of an existing path where the volume keeps one (platform::fs::ShortPathName);
// programs whose start-up tests answer it in place of the system pass their own.
using ShortPathLookup = std::function<std::optional<std::u16string>(std::u16string_view)>;
std::optional<std::string> WriteUserPathArgument(const std::u16string& path,
                                                 const ShortPathLookup& shortPath);

}  // namespace orvyn::suite
