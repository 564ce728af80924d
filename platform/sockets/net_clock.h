#pragma once

#include <cstdint>

namespace orvyn::platform {

// The three clocks of the socket layer's timers, and the pause its waiting loops take between two
// pumps. The real one reads the system; tests install a FakeNetClock and run in simulated time.
class NetClock {
 public:
  virtual ~NetClock() = default;
  // Calendar time in seconds.
  virtual std::int64_t Seconds() = 0;
  // Millisecond tick, wrapping at 32 bits.
  virtual std::uint32_t TickMs() = 0;
  // Microsecond counter.
  virtual std::uint64_t Micros() = 0;
  // Pause of a waiting loop that found nothing to do.
  virtual void Sleep(std::uint32_t ms) = 0;
};

class RealNetClock final : public NetClock {
 public:
  std::int64_t Seconds() override;
  std::uint32_t TickMs() override;
  std::uint64_t Micros() override;
  void Sleep(std::uint32_t ms) override;
};

// Simulated time: moves only when advanced or slept.
class FakeNetClock final : public NetClock {
 public:
  explicit FakeNetClock(std::int64_t startSeconds = 1'700'000'000, std::uint32_t startTick = 1'000);
  std::int64_t Seconds() override;
  std::uint32_t TickMs() override;
  std::uint64_t Micros() override;
  void Sleep(std::uint32_t ms) override { Advance(ms); }
  void Advance(std::uint64_t ms) { m_elapsedMs += ms; }
  std::uint64_t ElapsedMs() const { return m_elapsedMs; }

 private:
  std::int64_t m_startSeconds;
  std::uint32_t m_startTick;
  std::uint64_t m_elapsedMs = 0;
};

NetClock& CurrentNetClock();
// Installs a clock for the whole process (null restores the real one).
void SetNetClock(NetClock* clock);

// Installs a clock for the lifetime of the guard.
class ScopedNetClock {
 public:
  explicit ScopedNetClock(NetClock& clock) { SetNetClock(&clock); }
  ~ScopedNetClock() { SetNetClock(nullptr); }
  ScopedNetClock(const ScopedNetClock&) = delete;
  ScopedNetClock& operator=(const ScopedNetClock&) = delete;
};

}  // namespace orvyn::platform
