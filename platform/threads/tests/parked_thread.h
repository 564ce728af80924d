#pragma once
#include <cstdint>
#include <thread>

#include "platform/threads/thread_calls.h"
#include "testsupport/latch.h"

namespace orvyn::platform {

// A thread that waits until the test is done with it.
class ParkedThread {
 public:
  ParkedThread()
      : m_thread([this] {
          m_id = CurrentThreadId();
          m_ready.count_down();
          m_release.wait();
        }) {
    m_ready.wait();
  }
  ~ParkedThread() {
    m_release.count_down();
    m_thread.join();
  }
  uint32_t Id() const { return m_id; }

 private:
  testsupport::Latch m_ready{1};
  testsupport::Latch m_release{1};
  uint32_t m_id = 0;
  std::thread m_thread;
};

}  // namespace orvyn::platform
