#include "platform/sockets/net_clock.h"

#include <time.h>

#include <ctime>

namespace orvyn::platform {

namespace {
std::uint64_t ReadNs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL +
         static_cast<std::uint64_t>(ts.tv_nsec);
}
}  // namespace

std::int64_t RealNetClock::Seconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::uint32_t RealNetClock::TickMs() {
  return static_cast<std::uint32_t>(ReadNs(CLOCK_BOOTTIME) / 1'000'000ULL);
}

std::uint64_t RealNetClock::Micros() {
  return ReadNs(CLOCK_MONOTONIC) / 1000ULL;
}

void RealNetClock::Sleep(std::uint32_t ms) {
  timespec ts{};
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000L;
  nanosleep(&ts, nullptr);
}

FakeNetClock::FakeNetClock(std::int64_t startSeconds, std::uint32_t startTick)
    : m_startSeconds(startSeconds), m_startTick(startTick) {}

std::int64_t FakeNetClock::Seconds() {
  return m_startSeconds + static_cast<std::int64_t>(m_elapsedMs / 1000);
}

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
