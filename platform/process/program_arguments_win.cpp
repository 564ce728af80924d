#include "platform/process/program_arguments.h"

#include <windows.h>

#include "platform/core/utf16_win.h"
#include "platform/process/command_line.h"

namespace orvyn::platform {

// Split by the C runtime's own rules, so that main's count and order of arguments stay.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  const Utf16String line = FromWide(::GetCommandLineW());
  std::vector<std::string> arguments = SplitCommandLine(Utf16View(line));
  if (arguments.empty())
    arguments.assign(argv, argv + argc);
  return arguments;
}

}  // namespace orvyn::platform
