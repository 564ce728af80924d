/*
 * Keeps the event as a flag under a mutex, with a condition variable to wake waiters. Set leaves
 * the flag up, so waits pass without blocking until Reset lowers it.
 */
#include "platform/threads/manual_reset_event.h"

#include <chrono>

#include "platform/core/time_scale.h"

namespace orvyn::platform {

ManualResetEvent::ManualResetEvent(bool initially_set) : m_set(initially_set) {}

void ManualResetEvent::Set() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_set = true;
  m_changed.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_set = false;
}

void ManualResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The flag is tested under the lock before sleeping and after each wakeup, so spurious wakeups
  // don't end the wait.
  m_changed.wait(lock, [this] { return m_set; });
}

bool ManualResetEvent::WaitFor(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(ScaledWaitMs(milliseconds)),
                            [this] { return m_set; });
}

bool ManualResetEvent::IsSet() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_set;
}

}  // namespace orvyn::platform
