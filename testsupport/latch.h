#pragma once
// A countdown latch with std::latch's calls, for tests whose threads meet at a point. std::latch
// waits through the standard library's atomic wait, which in our Windows toolchain's library can
// miss the last count-down and sleep for good; this one waits on a condition variable.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace orvyn::testsupport {

class Latch {
 public:
  explicit Latch(std::ptrdiff_t expected) : m_count(expected) {}
  Latch(const Latch&) = delete;
  Latch& operator=(const Latch&) = delete;

  void count_down(std::ptrdiff_t update = 1) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count -= update;
    if (m_count <= 0) {
      m_reached.notify_all();
    }
  }

  bool try_wait() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count <= 0;
  }

  void wait() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_reached.wait(lock, [this] { return m_count <= 0; });
  }

  void arrive_and_wait(std::ptrdiff_t update = 1) {
    count_down(update);
    wait();
  }

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_reached;
  std::ptrdiff_t m_count;
};

}  // namespace orvyn::testsupport
