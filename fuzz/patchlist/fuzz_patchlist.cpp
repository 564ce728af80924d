// The version-check answer body and boundary as a server could send them: the first input byte
// says how long the boundary is, the rest is the body.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "patch/client/patch_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::size_t boundaryLength = std::min<std::size_t>(data[0] % 16, size - 1);
  const std::string_view boundary(reinterpret_cast<const char*>(data + 1), boundaryLength);
  const std::string_view body(reinterpret_cast<const char*>(data + 1 + boundaryLength),
                              size - 1 - boundaryLength);
  orvyn::patch::VersionCheckResult result;
  if (orvyn::patch::ParseMultipartPatchList(body, boundary, result)) {
    for (const auto& entry : result.patchList) {
      // An entry without carriage returns or zero bytes reads back from its own line unchanged (in
      // a body whose delimiter the line does not hold).
      const std::string line = orvyn::patch::FormatPatchListLine(entry);
      if (line.find_first_of(std::string("\r\0", 2)) != std::string::npos ||
          line.find("--b") != std::string::npos) {
        continue;
      }
      orvyn::patch::VersionCheckResult again;
      const std::string wrapped = "--b\r\nX: y\r\n\r\n" + line + "--b";
      if (!orvyn::patch::ParseMultipartPatchList(wrapped, "b", again) ||
          again.patchList.size() != 1 ||
          orvyn::patch::FormatPatchListLine(again.patchList[0]) != line) {
        __builtin_trap();
      }
    }
  }
  orvyn::patch::ParsePatchType(body);
  return 0;
}
