#pragma once

#include <cstdint>
#include <memory>

namespace orvyn::platform {

// An unnamed manual-reset event: once set, every wait passes until it is reset.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initially_set);
  ~ManualResetEvent();

  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  void Wait();
  // True when the event was set within the timeout (0 only tests it; shortened by the time
  // scale).
  bool WaitFor(uint32_t milliseconds);
  bool IsSet();

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace orvyn::platform
