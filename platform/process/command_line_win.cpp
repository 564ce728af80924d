#include "platform/process/command_line.h"

#include "platform/core/wide_text.h"

namespace orvyn::platform {

// The suite's text is UTF-8, whatever the system's ANSI code page.
std::vector<std::string> SplitCommandLine(Utf16View commandLine) {
  return SplitCommandLine(std::string_view(Utf16ToUtf8(commandLine)));
}

}  // namespace orvyn::platform
