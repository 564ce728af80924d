/*
 * Polls a condition against a steady-clock deadline, asking before it checks the time, so even a
 * zero limit gives the condition one try.
 */
#include "testsupport/wait_until.h"

#include <thread>

namespace orvyn::testsupport {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds pause) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace orvyn::testsupport
