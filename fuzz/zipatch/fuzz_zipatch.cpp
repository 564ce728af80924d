// A patch file as a download could bring it: the reader checks and walks it with slots that
// accept everything, so every chunk and command decoder sees the bytes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/zipatch_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_zipatch_" + std::to_string(::getpid()) + ".patch";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  // A small window makes the refills and the straight reads both happen.
  orvyn::patch::ZiPatchReader reader(size % 2 == 0 ? 0 : 500000);
  uint64_t done = 0;
  reader.OnProgress = [&](const orvyn::patch::ProgressPair& pair) {
    done = pair.done;
    return 0;
  };
  reader.OnCommandA = [](std::unique_ptr<orvyn::patch::ArpkCommand>& command,
                         orvyn::patch::ClearRecord*) {
    // The decoded sizes must describe the data the reader really holds.
    if (command->dataLength != command->size - command->headerSize)
      __builtin_trap();
    return 0;
  };
  reader.Parse(orvyn::foundation::Utf8String(path.c_str()), nullptr);
  orvyn::foundation::ErrorCodeStack::Clear();
  std::remove(path.c_str());
  std::remove((path + ".info").c_str());
  return 0;
}
