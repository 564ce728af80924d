#include <cerrno>

#include "platform/core/win32_error.h"
#include "platform/core/win32_error_table.h"

namespace orvyn::platform {
namespace {

constexpr ErrnoMapping kPosixOnly[] = {
    {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
};

}  // namespace

std::span<const ErrnoMapping> SystemErrnoMappings() noexcept {
  return kPosixOnly;
}

}  // namespace orvyn::platform
