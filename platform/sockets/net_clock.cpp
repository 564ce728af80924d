/*
 * Supplies the system-independent part of the clocks: calendar time, simulated time and the
 * process-wide choice between them. The simulated readings all derive from one elapsed-millisecond
 * counter, so they move together.
 */
#include "platform/sockets/net_clock.h"

#include <ctime>

namespace orvyn::platform {

std::int64_t RealNetClock::Seconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

FakeNetClock::FakeNetClock(std::int64_t startSeconds, std::uint32_t startTick)
    : m_startSeconds(startSeconds), m_startTick(startTick) {}

std::int64_t FakeNetClock::Seconds() {
  return m_startSeconds + static_cast<std::int64_t>(m_elapsedMs / 1000);
}

// The sum is formed in 64 bits and then cut to 32, so a start tick of 4294967295 plus 1 ms reads
// 0.
std::uint32_t FakeNetClock::TickMs() {
  return static_cast<std::uint32_t>(m_startTick + m_elapsedMs);
}

std::uint64_t FakeNetClock::Micros() {
  return (static_cast<std::uint64_t>(m_startTick) + m_elapsedMs) * 1000ULL;
}

namespace {
RealNetClock g_realClock;
NetClock* g_clock = nullptr;
}  // namespace

NetClock& CurrentNetClock() {
  return g_clock != nullptr ? *g_clock : g_realClock;
}

void SetNetClock(NetClock* clock) {
  g_clock = clock;
}

}  // namespace orvyn::platform
