// A fileinfo.fiin list as the installed data could hold it: loaded, then stepped against an
// empty folder, so every entry is looked up and refused without reading outside it.

#include <unistd.h>

#include <sys/stat.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/file_info_list_task.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    std::string made = "/tmp/fuzz_fileinfo_" + std::to_string(::getpid());
    ::mkdir(made.c_str(), 0700);
    return made;
  }();
  const std::string path = folder + "/fileinfo.fiin";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  orvyn::patch::FileInfoListTask task(orvyn::foundation::Utf8String(path.c_str()),
                                      static_cast<int32_t>(folder.size()));
  if (task.Load()) {
    for (int step = 0; step < 64 && task.Run(); ++step) {
    }
  }
  orvyn::foundation::ErrorCodeStack::Clear();
  std::remove(path.c_str());
  return 0;
}
