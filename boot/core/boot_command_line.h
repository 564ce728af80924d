#pragma once
// The boot program's command line: the options the updater and outside start-ups pass, and the
// suite's encoded argument string, whose entries count as options too.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"

namespace orvyn::boot {

inline constexpr const char* STEAM_VARIABLE = "IS_ORVYN_LAUNCH_FROM_STEAM";
inline constexpr const char* LAUNCH_MODE_VARIABLE = "ORVYN_LAUNCH_MODE";

struct BootCommandLine {
  // "-userpath=": empty when none was given (the default folder is then used).
  std::u16string userPath;
  // The last "-userpath=" named a folder too long for the programs' paths, or in text that does
  // not decode: the program refuses to start rather than use the default folder in its place, as
  // the launcher does.
  bool userPathRefused = false;
  // "1" when "-issteam" (alone or with a launch mode after it) was given.
  std::optional<std::string> steamFlag;
  // "-mode=" or the rest of "-issteam<mode>"; may be empty.
  std::optional<std::string> launchMode;
  // The program path and its arguments, as the process received them.
  size_t argumentCount = 0;
};

// Reads the arguments (index 0 the program), the program's own as text (UTF-8); the encoded
// string's entries are in the ANSI code page. Later options overwrite earlier ones. A user path
// loses its trailing separators, so the updater can quote it into the line that starts the boot
// program again without the quote being read as escaped.
BootCommandLine ParseBootCommandLine(const std::vector<std::string>& arguments,
                                     const platform::Clock& clock = platform::CurrentClock());

// Sets the Steam flag and the launch mode in this process's environment, which the launcher and
// the updater inherit.
void ApplyBootEnvironment(const BootCommandLine& commandLine);

}  // namespace orvyn::boot
