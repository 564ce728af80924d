/*
 * Opens a handle with attribute access alone and reads or writes the times through it, converting
 * between FILETIME and seconds plus nanoseconds. A failed open returns its code at once, and a
 * failed time call is turned into an error code by LastErrno.
 */
#include "platform/fs/file_times.h"

#include "platform/fs/win32_fs_support.h"

namespace orvyn::platform::fs {
namespace {

TimePoint FromFileTime(const FILETIME& time) {
  TimePoint point;
  win32::UnixFromFileTime(time, point.seconds, point.nanoseconds);
  return point;
}

}  // namespace

int GetFileTimes(const std::string& path, bool followLinks, FileTimes& out) {
  // Cleared before the open, so a failure leaves zero times in out and not the caller's earlier
  // values.
  out = FileTimes{};
  OwnedHandle handle;
  if (int rc = win32::OpenForAttributes(path, FILE_READ_ATTRIBUTES, followLinks, handle))
    return rc;
  FILETIME creation{}, access{}, write{};
  if (!::GetFileTime(handle.Get(), &creation, &access, &write))
    return win32::LastErrno();
  out.creation = FromFileTime(creation);
  out.lastAccess = FromFileTime(access);
  out.lastWrite = FromFileTime(write);
  return 0;
}

int SetFileTimes(const std::string& path, const TimePoint& lastAccess, const TimePoint& lastWrite) {
  OwnedHandle handle;
  if (int rc = win32::OpenForAttributes(path, FILE_WRITE_ATTRIBUTES, false, handle))
    return rc;
  const FILETIME access = win32::FileTimeFromUnix(lastAccess.seconds, lastAccess.nanoseconds);
  const FILETIME write = win32::FileTimeFromUnix(lastWrite.seconds, lastWrite.nanoseconds);
  // The null pointer tells SetFileTime to leave the creation time as it is.
  return ::SetFileTime(handle.Get(), nullptr, &access, &write) ? 0 : win32::LastErrno();
}

int SetFileTimes(const std::string& path, const FileTimes& times) {
  OwnedHandle handle;
  if (int rc = win32::OpenForAttributes(path, FILE_WRITE_ATTRIBUTES, false, handle))
    return rc;
  const FILETIME creation =
      win32::FileTimeFromUnix(times.creation.seconds, times.creation.nanoseconds);
  const FILETIME access =
      win32::FileTimeFromUnix(times.lastAccess.seconds, times.lastAccess.nanoseconds);
  const FILETIME write =
      win32::FileTimeFromUnix(times.lastWrite.seconds, times.lastWrite.nanoseconds);
  // Here the creation time is replaced too, so the caller must fill in all three: a field left at
  // its default is converted and passed on like any other.
  return ::SetFileTime(handle.Get(), &creation, &access, &write) ? 0 : win32::LastErrno();
}

}  // namespace orvyn::platform::fs
