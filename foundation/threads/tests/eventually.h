#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvyn::foundation {

// Polls a condition that another thread makes true; gives up after five seconds.
inline bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

}  // namespace orvyn::foundation
