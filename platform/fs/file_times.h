#pragma once
// A file's three times as Windows keeps them (creation, last access, last write), to the
// nanosecond that the file system stores. Linux records a creation ("birth") time only on some
// file systems and never lets a program set it; where it is missing the last write stands in.

#include <cstdint>
#include <string>

namespace orvyn::platform::fs {

struct TimePoint {
  int64_t seconds = 0;  // since 1970, UTC
  uint32_t nanoseconds = 0;

  friend bool operator==(const TimePoint&, const TimePoint&) = default;
};

struct FileTimes {
  TimePoint creation;
  TimePoint lastAccess;
  TimePoint lastWrite;
};

// followLinks false describes a link itself. Answers 0 or an errno.
int GetFileTimes(const std::string& path, bool followLinks, FileTimes& out);
// Sets the last-access and last-write times; the creation time cannot be set here. A link's own
// times are set, never those of what it points to.
int SetFileTimes(const std::string& path, const TimePoint& lastAccess, const TimePoint& lastWrite);
// Sets the three times as far as the system lets a program: Windows sets the creation time too,
// Linux keeps its own.
int SetFileTimes(const std::string& path, const FileTimes& times);

}  // namespace orvyn::platform::fs
