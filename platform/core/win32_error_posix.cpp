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

// errno is the system's own number here: the table gives the Windows one.
int SystemErrorFromErrno(int errnoValue) noexcept {
  return Win32ErrorFromErrno(errnoValue);
}

void NoteSystemError(int, int) noexcept {}

}  // namespace orvyn::platform
