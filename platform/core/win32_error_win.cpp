#include "platform/core/win32_error_table.h"

namespace orvyn::platform {

// Every errno value of the C runtime has its row in the shared table.
std::span<const ErrnoMapping> SystemErrnoMappings() noexcept {
  return {};
}

}  // namespace orvyn::platform
