/*
 * Converts between the file system's time points, in seconds and nanoseconds since 1970, and
 * counts of 100-nanosecond intervals since 1601.
 */
#include "configbackup/archive/file_time.h"

namespace orvyn::configbackup {
namespace {

constexpr uint64_t kIntervalsPerSecond = 10000000;
// 1 January 1970 counted from 1 January 1601.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000;
// 11644473600 seconds lie between the two epochs.
constexpr int64_t kUnixEpochSeconds =
    static_cast<int64_t>(kUnixEpochAsFileTime / kIntervalsPerSecond);

}  // namespace

FileTime FileTimeFromTimePoint(const platform::fs::TimePoint& point) {
  // Checked before the cast, which would turn a negative sum into a huge count.
  if (point.seconds < -kUnixEpochSeconds)
    return 0;
  const uint64_t seconds = static_cast<uint64_t>(point.seconds + kUnixEpochSeconds);
  // Leaves room for the fraction, at most 9999999 intervals, so the returned sum cannot wrap.
  if (seconds > (UINT64_MAX - kIntervalsPerSecond) / kIntervalsPerSecond)
    return UINT64_MAX;
  return seconds * kIntervalsPerSecond + (point.nanoseconds % 1000000000u) / 100;
}

// 15000000 intervals become 1 second and 500000000 nanoseconds after the start of 1601.
platform::fs::TimePoint TimePointFromFileTime(FileTime fileTime) {
  const uint64_t seconds = fileTime / kIntervalsPerSecond;
  const auto nanoseconds = static_cast<uint32_t>((fileTime % kIntervalsPerSecond) * 100);
  return platform::fs::TimePoint{static_cast<int64_t>(seconds) - kUnixEpochSeconds, nanoseconds};
}

FileTime FileTimeFromUnixSeconds(int64_t seconds) {
  return FileTimeFromTimePoint(platform::fs::TimePoint{seconds, 0});
}

}  // namespace orvyn::configbackup
