#include "platform/threads/manual_reset_event.h"

#include "platform/core/time_scale.h"

#include <windows.h>

#include <new>

namespace orvyn::platform {

struct ManualResetEvent::State {
  State() = default;
  ~State() {
    if (handle != nullptr)
      ::CloseHandle(handle);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  HANDLE handle = nullptr;
};

ManualResetEvent::ManualResetEvent(bool initially_set) : m_state(std::make_unique<State>()) {
  m_state->handle = ::CreateEventW(nullptr, TRUE, initially_set ? TRUE : FALSE, nullptr);
  // Only a system out of resources refuses an unnamed event.
  if (m_state->handle == nullptr)
    throw std::bad_alloc();
}

ManualResetEvent::~ManualResetEvent() = default;

void ManualResetEvent::Set() {
  ::SetEvent(m_state->handle);
}

void ManualResetEvent::Reset() {
  ::ResetEvent(m_state->handle);
}

void ManualResetEvent::Wait() {
  ::WaitForSingleObject(m_state->handle, INFINITE);
}

bool ManualResetEvent::WaitFor(uint32_t milliseconds) {
  return ::WaitForSingleObject(m_state->handle, ScaledWaitMs(milliseconds)) == WAIT_OBJECT_0;
}

bool ManualResetEvent::IsSet() {
  return ::WaitForSingleObject(m_state->handle, 0) == WAIT_OBJECT_0;
}

}  // namespace orvyn::platform
