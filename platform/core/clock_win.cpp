#include <windows.h>

#include "platform/core/clock.h"
#include "platform/core/time_scale.h"

namespace orvyn::platform {
namespace {

uint64_t CounterFrequency() noexcept {
  static const uint64_t frequency = [] {
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    return static_cast<uint64_t>(value.QuadPart);
  }();
  return frequency;
}

}  // namespace

// The 64-bit tick is scaled and then cut to 32 bits, so every process of a test agrees on the
// scaled tick as they do on the plain one.
uint32_t SystemClock::TickCount() const {
  return static_cast<uint32_t>(GetTickCount64() * TimeScale());
}

uint64_t SystemClock::MicrosecondCounter() const {
  LARGE_INTEGER value{};
  QueryPerformanceCounter(&value);
  const uint64_t counts = static_cast<uint64_t>(value.QuadPart);
  const uint64_t frequency = CounterFrequency();
  // Whole seconds and the rest apart: counts * 10^6 would overflow after days of uptime.
  const uint64_t microseconds = counts / frequency * MICROSECOND_COUNTER_FREQUENCY +
                                counts % frequency * MICROSECOND_COUNTER_FREQUENCY / frequency;
  return microseconds * TimeScale();
}

void SystemSleeper::SleepMs(uint32_t milliseconds) {
  Sleep(ScaledWaitMs(milliseconds));
}

}  // namespace orvyn::platform
