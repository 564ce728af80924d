#pragma once
// FILETIME values (100-nanosecond intervals since 1601, UTC) from and to the file system's times.

#include "configbackup/archive/backup_file_system.h"
#include "platform/fs/file_times.h"

namespace orvyn::configbackup {

// Times before 1601 become 0; the nanoseconds are cut to whole 100-nanosecond intervals.
FileTime FileTimeFromTimePoint(const platform::fs::TimePoint& point);
platform::fs::TimePoint TimePointFromFileTime(FileTime fileTime);
FileTime FileTimeFromUnixSeconds(int64_t seconds);

}  // namespace orvyn::configbackup
