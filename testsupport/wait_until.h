#pragma once
// The one way a test waits for something another thread or process does: the condition is asked
// again and again, a short pause apart, and the wait ends when it holds or the limit has passed,
// so no test can hang on a fault.

#include <chrono>
#include <functional>

namespace orvyn::testsupport {

// True once the condition held, false when the limit passed first. The condition may also do the
// work that moves things along (pump a session, step a worker).
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10),
               std::chrono::milliseconds pause = std::chrono::milliseconds(1));

}  // namespace orvyn::testsupport
