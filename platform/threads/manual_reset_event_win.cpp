/*
 * Wraps a kernel event object, which holds the state itself, so no lock is needed here. The State
 * owns the handle, and the waits and the test all go through WaitForSingleObject.
 */
#include "platform/threads/manual_reset_event.h"

#include "platform/core/system_handle_win.h"
#include "platform/core/time_scale.h"

#include <new>

namespace orvyn::platform {

struct ManualResetEvent::State {
  OwnedHandle event;
};

ManualResetEvent::ManualResetEvent(bool initially_set) : m_state(std::make_unique<State>()) {
  // The first TRUE makes the event manual-reset: a wait that succeeds leaves it set.
  m_state->event.Reset(::CreateEventW(nullptr, TRUE, initially_set ? TRUE : FALSE, nullptr));
  // Only a system out of resources refuses an unnamed event.
  if (!m_state->event.Valid())
    throw std::bad_alloc();
}

ManualResetEvent::~ManualResetEvent() = default;

void ManualResetEvent::Set() {
  ::SetEvent(m_state->event.Get());
}

void ManualResetEvent::Reset() {
  ::ResetEvent(m_state->event.Get());
}

void ManualResetEvent::Wait() {
  ::WaitForSingleObject(m_state->event.Get(), INFINITE);
}

bool ManualResetEvent::WaitFor(uint32_t milliseconds) {
  return ::WaitForSingleObject(m_state->event.Get(), ScaledWaitMs(milliseconds)) == WAIT_OBJECT_0;
}

bool ManualResetEvent::IsSet() {
  // A zero timeout returns at once, and the test doesn't use up the signal.
  return ::WaitForSingleObject(m_state->event.Get(), 0) == WAIT_OBJECT_0;
}

}  // namespace orvyn::platform
