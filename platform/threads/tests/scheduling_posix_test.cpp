/*
 * Checks on Linux that priority levels reach the kernel, by comparing what the scheduling calls
 * report with what getpriority and sched_getscheduler say. Each test acts on a parked thread,
 * whose kernel id stays valid until the test ends. Both ways of lowering a thread are covered, as
 * is the switch for the whole process.
 */
#include "platform/threads/scheduling.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include "platform/threads/native_thread.h"
#include "platform/threads/tests/parked_thread.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::platform {
namespace {

TEST(Scheduling, TheBatchClassLowersWithoutTouchingNiceAndComesBack) {
  ParkedThread thread;
  const auto id = static_cast<pid_t>(thread.Id());
  ASSERT_TRUE(ApplyThreadPriority(thread.Id(), kThreadPriorityLowest, LoweringMethod::kBatchClass));
  EXPECT_EQ(::sched_getscheduler(id), SCHED_BATCH);
  // Nice is still 0 here, so the level read back next has to come from the scheduling class.
  EXPECT_EQ(::getpriority(PRIO_PROCESS, id), 0);
  EXPECT_EQ(ReadThreadPriority(thread.Id()), kThreadPriorityLowest);
  ASSERT_TRUE(ApplyThreadPriority(thread.Id(), kThreadPriorityNormal, LoweringMethod::kBatchClass));
  EXPECT_EQ(::sched_getscheduler(id), SCHED_OTHER);
  EXPECT_EQ(ReadThreadPriority(thread.Id()), kThreadPriorityNormal);
}

TEST(Scheduling, NiceLevelsFollowTheWindowsPriorities) {
  // An unprivileged process may raise a nice value but often not lower it again, which the second
  // half of this test needs.
  if (ChooseLoweringMethod() != LoweringMethod::kNice) {
    GTEST_SKIP() << "this process could not take a nice value back";
  }
  ParkedThread thread;
  ASSERT_TRUE(ApplyThreadPriority(thread.Id(), kThreadPriorityLowest, LoweringMethod::kNice));
  EXPECT_EQ(::getpriority(PRIO_PROCESS, thread.Id()),
            NiceFromThreadPriority(kThreadPriorityLowest));
  ASSERT_TRUE(ApplyThreadPriority(thread.Id(), kThreadPriorityNormal, LoweringMethod::kNice));
  EXPECT_EQ(::getpriority(PRIO_PROCESS, thread.Id()), 0);
}

TEST(Scheduling, TheProcessClassReachesEveryThreadAndIsUndone) {
  ParkedThread thread;
  ASSERT_TRUE(SetProcessPriorityClass(BELOW_NORMAL_PRIORITY_CLASS));
  // Only a departure from normal is checked, since the lowering method depends on the process's
  // rights.
  EXPECT_NE(ReadThreadPriority(thread.Id()), kThreadPriorityNormal);
  EXPECT_NE(ReadThreadPriority(CurrentThreadId()), kThreadPriorityNormal);
  ASSERT_TRUE(SetProcessPriorityClass(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(ReadThreadPriority(thread.Id()), kThreadPriorityNormal);
  EXPECT_EQ(ReadThreadPriority(CurrentThreadId()), kThreadPriorityNormal);
  EXPECT_FALSE(SetProcessPriorityClass(0x80));  // high priority is not among the switches
}

}  // namespace
}  // namespace orvyn::platform
