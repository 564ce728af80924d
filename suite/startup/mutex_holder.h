#pragma once
// Single-instance acquisition of a suite mutex: the holder keeps the handle it created and owns
// the mutex until it closes it. Waits run on the given clock and sleeper.
#include <string_view>

#include "platform/core/clock.h"
#include "platform/mutex/named_mutex.h"

namespace orvyn::suite {

class MutexHolder {
 public:
  static constexpr int ACQUIRE_ATTEMPTS = 10;
  static constexpr uint32_t ACQUIRE_WAIT_MS = 1000;

  MutexHolder();
  MutexHolder(platform::Clock& clock, platform::Sleeper& sleeper);
  MutexHolder(const MutexHolder&) = delete;
  MutexHolder& operator=(const MutexHolder&) = delete;

  // Creates the mutex, then waits for it up to ten times a second each through a second handle;
  // true once a wait took it. An abandoned mutex counts as a failed attempt (the next one then
  // finds it owned by this thread already).
  bool Acquire(std::string_view name);
  // Closes the kept handle, which ends this process's ownership.
  void Close() noexcept { m_handle.Close(); }
  bool IsHeld() const noexcept { return m_handle.IsOpen(); }

 private:
  platform::Clock& m_clock;
  platform::Sleeper& m_sleeper;
  platform::NamedMutex m_handle;
};

}  // namespace orvyn::suite
