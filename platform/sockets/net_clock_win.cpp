/*
 * Reads the real clock's tick from the uptime counter and its microseconds from the performance
 * counter.
 */
#include "platform/sockets/net_clock.h"

#include <windows.h>

namespace orvyn::platform {

std::uint32_t RealNetClock::TickMs() {
  // Cutting to 32 bits makes the tick wrap about every 49.7 days.
  return static_cast<std::uint32_t>(GetTickCount64());
}

std::uint64_t RealNetClock::Micros() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER counter{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
  // At 10000000 ticks per second, 25000000 ticks give 2000000 from the whole seconds plus 500000
  // from the remainder.
  const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
  // Split so the multiplication cannot overflow on long uptimes.
  return ticks / perSecond * 1'000'000ULL + ticks % perSecond * 1'000'000ULL / perSecond;
}

void RealNetClock::Sleep(std::uint32_t ms) {
  ::Sleep(ms);
}

}  // namespace orvyn::platform
