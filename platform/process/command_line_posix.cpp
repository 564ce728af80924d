#include "platform/process/command_line.h"

#include "platform/core/ansi_code_page.h"

namespace orvyn::platform {

// The ANSI code page is UTF-8 here.
std::vector<std::string> SplitCommandLine(Utf16View commandLine) {
  std::string utf8;
  Utf16ToAnsi(commandLine, false, utf8);
  return SplitCommandLine(std::string_view(utf8));
}

}  // namespace orvyn::platform
