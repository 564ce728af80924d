#include "testsupport/busy_processors.h"

namespace orvyn::testsupport {

BusyProcessors::BusyProcessors() {
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < count; ++i) {
    m_threads.emplace_back([this] {
      // Arithmetic the compiler cannot drop, and nothing that yields the processor.
      volatile unsigned long sink = 0;
      while (!m_stop.load(std::memory_order_relaxed))
        sink = sink * 31 + 7;
    });
  }
}

BusyProcessors::~BusyProcessors() {
  m_stop = true;
  for (std::thread& thread : m_threads)
    thread.join();
}

}  // namespace orvyn::testsupport
