#include "platform/core/clock.h"

#include <time.h>

#include <cerrno>

#include "platform/core/time_scale.h"

namespace orvyn::platform {
namespace {

uint64_t ReadClockMicroseconds(clockid_t id) noexcept {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

std::atomic<Clock*> g_currentClock{nullptr};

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

ManualClock::ManualClock(uint32_t startTick, uint64_t startMicroseconds) noexcept
    : m_tick(startTick), m_microseconds(startMicroseconds) {}

uint32_t ManualClock::TickCount() const {
  return m_tick.load();
}

uint64_t ManualClock::MicrosecondCounter() const {
  return m_microseconds.load();
}

void ManualClock::AdvanceMs(uint32_t milliseconds) noexcept {
  m_tick.fetch_add(milliseconds);  // unsigned: wraps like the real tick
  m_microseconds.fetch_add(static_cast<uint64_t>(milliseconds) * 1000u);
}

void ManualClock::AdvanceMicroseconds(uint64_t microseconds) noexcept {
  m_microseconds.fetch_add(microseconds);
}

SystemClock& DefaultSystemClock() noexcept {
  static SystemClock clock;
  return clock;
}

SystemSleeper& DefaultSystemSleeper() noexcept {
  static SystemSleeper sleeper;
  return sleeper;
}

Clock& CurrentClock() noexcept {
  Clock* clock = g_currentClock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : DefaultSystemClock();
}

void SetCurrentClock(Clock* clock) noexcept {
  g_currentClock.store(clock, std::memory_order_release);
}

uint32_t GetTickCount32() noexcept {
  return CurrentClock().TickCount();
}

uint64_t QueryMicroseconds() noexcept {
  return CurrentClock().MicrosecondCounter();
}

}  // namespace orvyn::platform
