#pragma once
// A machine made busy for one test: a thread spinning on every processor until the object goes,
// so a race that shows only when the programs under test wait for a processor shows here too.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace orvyn::testsupport {

class BusyProcessors {
 public:
  BusyProcessors();
  ~BusyProcessors();
  BusyProcessors(const BusyProcessors&) = delete;
  BusyProcessors& operator=(const BusyProcessors&) = delete;

 private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

}  // namespace orvyn::testsupport
