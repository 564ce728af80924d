/*
 * Checks on Windows that thread levels set by id read back unchanged, and that the process's
 * priority class follows the switch, as GetPriorityClass reports it.
 */
#include "platform/threads/scheduling.h"

#include <gtest/gtest.h>

#include "platform/threads/native_thread.h"
#include "platform/threads/tests/parked_thread.h"
#include "platform/threads/thread_calls.h"

#include <windows.h>

namespace orvyn::platform {
namespace {

TEST(Scheduling, AnotherThreadsLevelIsSetAndReadBack) {
  ParkedThread thread;
  // Normal comes last, so the loop also shows that a thread lowered to idle can be raised again.
  for (const int level : {kThreadPriorityLowest, kThreadPriorityBelowNormal, kThreadPriorityIdle,
                          kThreadPriorityNormal}) {
    ASSERT_TRUE(ApplyThreadPriority(thread.Id(), level, ChooseLoweringMethod())) << level;
    EXPECT_EQ(ReadThreadPriority(thread.Id()), level);
  }
  EXPECT_EQ(ReadThreadPriority(0), kThreadPriorityErrorReturn);
}

TEST(Scheduling, TheProcessClassIsSwitchedAndUndone) {
  ASSERT_TRUE(SetProcessPriorityClass(BELOW_NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), DWORD{BELOW_NORMAL_PRIORITY_CLASS});
  // The class belongs to the whole process, so it is put back for the tests that run after this
  // one.
  ASSERT_TRUE(SetProcessPriorityClass(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), DWORD{NORMAL_PRIORITY_CLASS});
  EXPECT_FALSE(SetProcessPriorityClass(0x80));  // high priority is not among the switches
  // A refused switch must leave the class as it was.
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), DWORD{NORMAL_PRIORITY_CLASS});
}

}  // namespace
}  // namespace orvyn::platform
