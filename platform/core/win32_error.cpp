/*
 * Maps errno values to Windows error numbers by searching two tables in turn: the shared one here,
 * then the rows that SystemErrnoMappings() supplies for the system built for. The first match
 * wins, so a shared row takes precedence over a system's own.
 */
#include "platform/core/win32_error.h"

#include <cerrno>

#include "platform/core/win32_error_table.h"

namespace orvyn::platform {
namespace {

// Several values may share a number (EACCES, EPERM and EISDIR all give 5), so the table cannot be
// read backwards.
constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOSPC, ERROR_DISK_FULL},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EROFS, ERROR_WRITE_PROTECT},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOEXEC, ERROR_BAD_EXE_FORMAT},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EIO, ERROR_IO_DEVICE},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

}  // namespace

int Win32ErrorFromErrno(int errnoValue) noexcept {
  if (errnoValue == 0)
    return ERROR_SUCCESS;
  for (const ErrnoMapping& m : kErrnoTable) {
    if (m.errnoValue == errnoValue)
      return m.win32Error;
  }
  for (const ErrnoMapping& m : SystemErrnoMappings()) {
    if (m.errnoValue == errnoValue)
      return m.win32Error;
  }
  // A nonzero value with no row must still read as a failure, so it gets 31 and not 0.
  return ERROR_GEN_FAILURE;
}

}  // namespace orvyn::platform
