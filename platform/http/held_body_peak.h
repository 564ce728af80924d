#pragma once
// The most storage a backend's requests have held at once for body bytes on their way to the
// reader; shared by the backend's sessions and requests, raised from any of their threads.

#include <atomic>
#include <cstddef>

namespace orvyn::platform {

class HeldBodyPeak {
 public:
  void Record(std::size_t held) {
    std::size_t seen = m_peak.load(std::memory_order_relaxed);
    while (held > seen && !m_peak.compare_exchange_weak(seen, held, std::memory_order_relaxed)) {
    }
  }
  std::size_t Get() const { return m_peak.load(); }

 private:
  std::atomic<std::size_t> m_peak{0};
};

}  // namespace orvyn::platform
