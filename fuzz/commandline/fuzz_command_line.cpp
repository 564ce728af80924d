// Hostile Windows command lines: splitting never reads out of bounds, and no argument is longer
// than the line it came from.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/process/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const auto& arguments :
       {orvyn::platform::SplitCommandLine(line), orvyn::platform::SplitArguments(line)}) {
    for (const std::string& argument : arguments) {
      if (argument.size() > size)
        __builtin_trap();
    }
  }
  return 0;
}
