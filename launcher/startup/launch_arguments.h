#pragma once
// The launcher's command line: every "//" argument longer than three characters, joined in order,
// is one encoded argument text. It carries the start token (ExecuteArg) and the user folder
// (UserPath); a missing, malformed or expired text leaves both absent.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/clock.h"

namespace orvyn::launcher {

struct LauncherArguments {
  int32_t startToken = 0;
  std::u16string userPath;  // at most 259 characters; empty when absent
  // The UserPath named a folder too long to use: the launcher refuses to start rather than use
  // the default folder in its place, as the boot program does.
  bool userPathRefused = false;
};

LauncherArguments DecodeLauncherArguments(const std::vector<std::string>& argv,
                                          const platform::Clock& clock);

// A whole signed decimal 32-bit number, else 0 (no partial reads, no wrap-around).
int32_t ParseStartToken(const std::string& text);

}  // namespace orvyn::launcher
