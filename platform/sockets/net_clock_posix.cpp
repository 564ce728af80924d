/*
 * Reads the real clock's tick and microseconds from two kernel clocks and sleeps with nanosleep.
 */
#include "platform/sockets/net_clock.h"

#include <time.h>

namespace orvyn::platform {

namespace {
std::uint64_t ReadNs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL +
         static_cast<std::uint64_t>(ts.tv_nsec);
}
}  // namespace

std::uint32_t RealNetClock::TickMs() {
  // CLOCK_BOOTTIME goes on counting while the system is suspended; CLOCK_MONOTONIC, which Micros
  // reads, does not.
  return static_cast<std::uint32_t>(ReadNs(CLOCK_BOOTTIME) / 1'000'000ULL);
}

std::uint64_t RealNetClock::Micros() {
  return ReadNs(CLOCK_MONOTONIC) / 1000ULL;
}

void RealNetClock::Sleep(std::uint32_t ms) {
  timespec ts{};
  // 1500 ms becomes 1 s and 500000000 ns, because nanosleep refuses a tv_nsec of a full second.
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000L;
  nanosleep(&ts, nullptr);
}

}  // namespace orvyn::platform
