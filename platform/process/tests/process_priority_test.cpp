/*
 * Checks that a priority change reaches a second, already running thread as well as the main one.
 * Linux keeps the nice value per thread, so reading the main thread's alone would prove little.
 */
#include "platform/process/process_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace orvyn::platform {
namespace {

int NiceOf(pid_t thread) {
  // On Linux, PRIO_PROCESS with a thread's id reads that one thread's value.
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

TEST(ProcessPriority, BelowNormalLowersEveryThread) {
  std::atomic<pid_t> other{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    other = static_cast<pid_t>(::syscall(SYS_gettid));
    while (!done.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // Zero means the worker has not stored its id yet; it must exist before the priority changes.
  while (other.load() == 0)
    std::this_thread::yield();
  ASSERT_TRUE(SetProcessPriorityClass(BELOW_NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(NiceOf(::getpid()), 5);
  EXPECT_EQ(NiceOf(other.load()), 5);
  // Raising back needs the right to; a plain user keeps the lower priority.
  if (SetProcessPriorityClass(NORMAL_PRIORITY_CLASS)) {
    EXPECT_EQ(NiceOf(::getpid()), 0);
    EXPECT_EQ(NiceOf(other.load()), 0);
  }
  EXPECT_FALSE(SetProcessPriorityClass(0x80));
  done = true;
  worker.join();
}

}  // namespace
}  // namespace orvyn::platform
