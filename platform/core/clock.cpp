/*
 * Holds the process-wide clock pointer, where null means the system clock, and the clock that
 * tests move by hand. The free tick and microsecond readers load the pointer on every call, so a
 * newly installed clock counts from the next read.
 */
#include "platform/core/clock.h"

namespace orvyn::platform {
namespace {

std::atomic<Clock*> g_currentClock{nullptr};

}  // namespace

ManualClock::ManualClock(uint32_t startTick, uint64_t startMicroseconds) noexcept
    : m_tick(startTick), m_microseconds(startMicroseconds) {}

uint32_t ManualClock::TickCount() const {
  return m_tick.load();
}

uint64_t ManualClock::MicrosecondCounter() const {
  return m_microseconds.load();
}

void ManualClock::AdvanceMs(uint32_t milliseconds) noexcept {
  // The two counters move in separate steps, so another thread may read the new tick with the old
  // microseconds.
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
  // Pairs with the release store in SetCurrentClock: a thread that sees the pointer also sees the
  // clock fully built.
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
