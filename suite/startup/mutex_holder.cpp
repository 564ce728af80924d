/*
 * Creates a named mutex on a kept handle and then waits for it through a second, temporary one,
 * retrying on timeout or abandonment.
 */
#include "suite/startup/mutex_holder.h"

namespace orvyn::suite {

using platform::NamedMutex;
using platform::WaitResult;

MutexHolder::MutexHolder()
    : MutexHolder(platform::DefaultSystemClock(), platform::DefaultSystemSleeper()) {}

MutexHolder::MutexHolder(platform::Clock& clock, platform::Sleeper& sleeper)
    : m_clock(clock), m_sleeper(sleeper) {}

bool MutexHolder::Acquire(std::string_view name) {
  // A holder keeps one mutex at a time, so a repeated call gives up the earlier handle first.
  m_handle.Close();
  m_handle.Create(name);
  NamedMutex extra;
  bool acquired = false;
  for (int attempt = 0; attempt < ACQUIRE_ATTEMPTS; ++attempt) {
    extra.Close();
    if (!extra.Open(name)) {
      acquired = false;
      continue;
    }
    const WaitResult result = extra.Wait(ACQUIRE_WAIT_MS, m_clock, m_sleeper);
    if (result == WaitResult::WAIT_OBJECT_0) {
      acquired = true;
      break;
    }
    acquired = false;
    if (result == WaitResult::WAIT_ABANDONED) {
      extra.Close();
      extra.Open(name);
    }
  }
  // Closing this handle does not release the mutex: m_handle keeps the object alive.
  extra.Close();
  return acquired;
}

}  // namespace orvyn::suite
