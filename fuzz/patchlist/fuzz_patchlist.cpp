// The version-check answer body and boundary as a server could send them: the first input byte
// says how long the boundary is, the rest is the body.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "patch/client/patch_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t boundaryLength = std::min<std::size_t>(data[0] % 16, size - 1);
  const std::string_view boundary(reinterpret_cast<const char*>(data + 1), boundaryLength);
  const std::string_view body(reinterpret_cast<const char*>(data + 1 + boundaryLength), size - 1 - boundaryLength);
  orvyn::patch::VersionCheckResult result;
  if (orvyn::patch::ParseMultipartPatchList(body, boundary, result)) {
    for (const auto& entry : result.patchList) {
      // Every parsed entry formats back into a line.
      if (orvyn::patch::FormatPatchListLine(entry).empty()) __builtin_trap();
    }
  }
  orvyn::patch::ParsePatchType(body);
  return 0;
}
