/*
 * Builds the event from a mutex, a flag and a condition variable, held in a State that only this
 * file defines. Set and Reset change the flag under the mutex, and the waits sleep until they see
 * it up.
 */
#include "platform/threads/manual_reset_event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/core/time_scale.h"

namespace orvyn::platform {

struct ManualResetEvent::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
};

ManualResetEvent::ManualResetEvent(bool initially_set) : m_state(std::make_unique<State>()) {
  m_state->set = initially_set;
}

ManualResetEvent::~ManualResetEvent() = default;

void ManualResetEvent::Set() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->set = true;
  // Wakes every waiter, since one Set lets all of them through; a waiter that gets the mutex only
  // after a Reset sleeps on.
  m_state->changed.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->set = false;
}

void ManualResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(m_state->mutex);
  m_state->changed.wait(lock, [this] { return m_state->set; });
}

bool ManualResetEvent::WaitFor(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(m_state->mutex);
  // Returns the flag's value at the end, so a Set that coincides with the timeout still counts.
  return m_state->changed.wait_for(lock, std::chrono::milliseconds(ScaledWaitMs(milliseconds)),
                                   [this] { return m_state->set; });
}

bool ManualResetEvent::IsSet() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->set;
}

}  // namespace orvyn::platform
