#pragma once
// A worker's start-up run on a thread of the test's own, which must leave that thread preferring
// the first processor and kept to it where the process may run there. Wine takes the preference
// without a way to read it back: it is read from the system-call log, the mask from the thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/core/system_call_log.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::testsupport {

inline void ExpectStartUpKeepsToTheFirstProcessor(const std::function<bool()>& startUp) {
  platform::SystemCallLog log;
  bool started = false;
  uint64_t before = 0;
  uint64_t mask = 0;
  std::thread([&] {
    before = platform::GetCurrentThreadAffinityMask();
    started = startUp();
    mask = platform::GetCurrentThreadAffinityMask();
  }).join();
  EXPECT_TRUE(started);
  // A process kept off the first processor (taskset, a job object) keeps its threads where they
  // may run.
  EXPECT_EQ(mask, (before & 1u) != 0 ? 1u : before);
  EXPECT_EQ(log.CallsOf("SetThreadIdealProcessor"),
            (std::vector<platform::SystemCall>{{"SetThreadIdealProcessor", {0}}}));
}

}  // namespace orvyn::testsupport
