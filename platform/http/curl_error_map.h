#pragma once
// The one table from libcurl's result codes to the HTTP seam's error values.

#include <cstdint>

namespace orvyn::platform {

// `code` is a CURLcode; 0 (success) gives 0.
std::uint32_t MapCurlCodeToHttpError(int code);

}  // namespace orvyn::platform
