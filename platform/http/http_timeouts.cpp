#include "platform/http/http_timeouts.h"

#include <algorithm>
#include <limits>

namespace orvyn::platform {

namespace {

// `long` is 32 bits on Windows: every step is done in 64 bits.
std::int64_t ShortenedMs(std::int64_t ms, std::int64_t scale) {
  return ms > 0 ? std::max<std::int64_t>(1, ms / scale) : ms;
}

std::int64_t ShortenedSeconds(std::int64_t seconds, std::int64_t scale) {
  if (seconds <= 0)
    return seconds;
  const std::int64_t rounded = seconds / scale + (seconds % scale != 0 ? 1 : 0);
  return std::max<std::int64_t>(1, rounded);
}

std::int32_t ClampedMs(std::int64_t ms) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

HttpTimeouts ScaleHttpTimeouts(const HttpTimeouts& timeouts, std::uint32_t scale) {
  if (scale <= 1)
    return timeouts;
  // Never longer than what was given, so each fits back into a long.
  HttpTimeouts scaled;
  scaled.connectMs = static_cast<long>(ShortenedMs(timeouts.connectMs, scale));
  scaled.lowSpeedSeconds = static_cast<long>(ShortenedSeconds(timeouts.lowSpeedSeconds, scale));
  return scaled;
}

HttpTimeoutsMs HttpTimeoutsInMs(const HttpTimeouts& timeouts) {
  constexpr std::int64_t kMsPerSecond = 1000;
  // Seconds beyond this would overflow even 64 bits once in milliseconds; they are cut anyway.
  constexpr std::int64_t kLongestSeconds =
      std::numeric_limits<std::int32_t>::max() / kMsPerSecond + 1;
  HttpTimeoutsMs ms;
  ms.connect = ClampedMs(timeouts.connectMs);
  ms.silence =
      ClampedMs(std::min<std::int64_t>(timeouts.lowSpeedSeconds, kLongestSeconds) * kMsPerSecond);
  return ms;
}

}  // namespace orvyn::platform
