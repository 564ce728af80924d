#pragma once
// The errno values that only one system's C library has, beside the shared table of
// win32_error.cpp.
#include <span>

namespace orvyn::platform {

struct ErrnoMapping {
  int errnoValue;
  int win32Error;
};

std::span<const ErrnoMapping> SystemErrnoMappings() noexcept;

}  // namespace orvyn::platform
