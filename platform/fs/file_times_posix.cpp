/*
 * Reads a path's times with one statx call and writes them with one utimensat call, converting
 * between TimePoint and the system's structures on the way. The overload that takes FileTimes
 * drops the creation time and forwards the other two.
 */
#include "platform/fs/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace orvyn::platform::fs {
namespace {

TimePoint FromStatx(const struct statx_timestamp& stamp) {
  return TimePoint{static_cast<int64_t>(stamp.tv_sec), stamp.tv_nsec};
}

struct timespec ToTimespec(const TimePoint& point) {
  struct timespec stamp {};
  stamp.tv_sec = static_cast<time_t>(point.seconds);
  // utimensat accepts 0 to 999999999 here, besides its special values; the remainder keeps the
  // field in that range and carries nothing into the seconds, so 1000000005 becomes 5.
  stamp.tv_nsec = static_cast<long>(point.nanoseconds % 1000000000u);
  return stamp;
}

}  // namespace

int GetFileTimes(const std::string& path, bool followLinks, FileTimes& out) {
  out = FileTimes{};
  struct statx info {};
  const unsigned mask = STATX_ATIME | STATX_MTIME | STATX_BTIME;
  if (::statx(AT_FDCWD, path.c_str(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, mask, &info) != 0)
    return errno != 0 ? errno : EIO;
  out.lastAccess = FromStatx(info.stx_atime);
  out.lastWrite = FromStatx(info.stx_mtime);
  // statx can succeed without supplying a birth time, and only the returned mask tells.
  out.creation = (info.stx_mask & STATX_BTIME) != 0 ? FromStatx(info.stx_btime) : out.lastWrite;
  return 0;
}

int SetFileTimes(const std::string& path, const TimePoint& lastAccess, const TimePoint& lastWrite) {
  const struct timespec times[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    return errno != 0 ? errno : EIO;
  return 0;
}

int SetFileTimes(const std::string& path, const FileTimes& times) {
  return SetFileTimes(path, times.lastAccess, times.lastWrite);
}

}  // namespace orvyn::platform::fs
