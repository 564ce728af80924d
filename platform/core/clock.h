#pragma once
// Clocks: a 32-bit millisecond tick since the system started (the same value in every process,
// wraps after about 49.7 days; CLOCK_BOOTTIME on Linux, GetTickCount on Windows) and a monotonic
// microsecond counter (CLOCK_MONOTONIC, the performance counter). Code that waits takes a
// Clock and a Sleeper so tests can run it without real time passing. The system clock and
// sleeper follow the time scale (time_scale.h): both run N times faster under it.
#include <atomic>
#include <cstdint>

namespace orvyn::platform {

inline constexpr uint64_t MICROSECOND_COUNTER_FREQUENCY = 1000000;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCount() const = 0;           // ms since boot, truncated to 32 bits
  virtual uint64_t MicrosecondCounter() const = 0;  // monotonic µs
};

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void SleepMs(uint32_t milliseconds) = 0;
};

class SystemClock final : public Clock {
 public:
  uint32_t TickCount() const override;
  uint64_t MicrosecondCounter() const override;
};

class SystemSleeper final : public Sleeper {
 public:
  void SleepMs(uint32_t milliseconds) override;
};

// A clock that moves only when told to; sleeping on it advances it (for tests).
class ManualClock final : public Clock, public Sleeper {
 public:
  explicit ManualClock(uint32_t startTick = 0, uint64_t startMicroseconds = 0) noexcept;
  uint32_t TickCount() const override;
  uint64_t MicrosecondCounter() const override;
  void SleepMs(uint32_t milliseconds) override { AdvanceMs(milliseconds); }
  void AdvanceMs(uint32_t milliseconds) noexcept;
  // Moves only the microsecond counter.
  void AdvanceMicroseconds(uint64_t microseconds) noexcept;

 private:
  std::atomic<uint32_t> m_tick;
  std::atomic<uint64_t> m_microseconds;
};

SystemClock& DefaultSystemClock() noexcept;
SystemSleeper& DefaultSystemSleeper() noexcept;

// The process-wide clock behind GetTickCount32/QueryMicroseconds. Tests may install their own
// (it must outlive its use); null restores the system clock.
Clock& CurrentClock() noexcept;
void SetCurrentClock(Clock* clock) noexcept;

uint32_t GetTickCount32() noexcept;     // CurrentClock().TickCount()
uint64_t QueryMicroseconds() noexcept;  // CurrentClock().MicrosecondCounter()

}  // namespace orvyn::platform
