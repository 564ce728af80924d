#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvyn::platform {

// An unnamed manual-reset event: once set, every wait passes until it is reset.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initially_set);

  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  void Wait();
  // True when the event was set within the timeout (0 only tests it; shortened by the time
  // scale).
  bool WaitFor(uint32_t milliseconds);
  bool IsSet();

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_set;
};

}  // namespace orvyn::platform
