// Hostile command lines: decoding, parsing and gathering never read out of bounds, and a refused
// text leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/args/encoded_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  orvyn::platform::ManualClock clock(0x12345678);
  orvyn::foundation::EncodedArguments args(clock);
  if (!args.Decode(text) && args.GetCount() != 0)
    __builtin_trap();
  std::string key, value;
  for (size_t i = 0; args.GetEntry(i, key, value); ++i) {
  }
  args.Parse(text);
  std::vector<std::string> arguments;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos)
      end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  (void)orvyn::foundation::GatherEncodedArguments(arguments);
  return 0;
}
