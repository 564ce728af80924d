#include <time.h>

#include <cerrno>

#include "platform/core/clock.h"
#include "platform/core/time_scale.h"

namespace orvyn::platform {
namespace {

uint64_t ReadClockMicroseconds(clockid_t id) noexcept {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace

// Under a time scale every process of a test runs the same faster clock, so ticks still agree
// between processes.
uint32_t SystemClock::TickCount() const {
  return static_cast<uint32_t>(ReadClockMicroseconds(CLOCK_BOOTTIME) / 1000u * TimeScale());
}

uint64_t SystemClock::MicrosecondCounter() const {
  return ReadClockMicroseconds(CLOCK_MONOTONIC) * TimeScale();
}

void SystemSleeper::SleepMs(uint32_t milliseconds) {
  milliseconds = ScaledWaitMs(milliseconds);
  timespec left{static_cast<time_t>(milliseconds / 1000u),
                static_cast<long>(milliseconds % 1000u) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace orvyn::platform
