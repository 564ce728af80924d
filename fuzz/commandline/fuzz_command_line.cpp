// Hostile Windows command lines: splitting never reads out of bounds, and no argument is longer
// than the line it came from. The same bytes read as a wide line keep every unit: text that is all
// characters reads as the plain conversion gives it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/wide_text.h"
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

  std::u16string wide(size / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i)
    wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::string kept = orvyn::platform::Utf16ToUtf8Lossless(wide);
  if (kept.size() > wide.size() * 3)
    __builtin_trap();
  if (const std::optional<std::string> text = orvyn::platform::Utf16ToUtf8Exact(wide);
      text && *text != kept)
    __builtin_trap();
  for (const std::string& argument :
       orvyn::platform::SplitCommandLine(orvyn::platform::Utf16View(wide))) {
    if (argument.size() > kept.size())
      __builtin_trap();
  }
  return 0;
}
