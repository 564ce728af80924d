/*
 * Checks on Windows that a level given to another thread by id can be read back, and that the
 * process's priority class can be switched and restored. The parked thread defined here gives the
 * first test a live id to work on.
 */
#include "platform/threads/scheduling.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "platform/threads/native_thread.h"
#include "platform/threads/thread_calls.h"

#include <windows.h>

namespace orvyn::platform {
namespace {

// A thread that waits until the test is done with it.
class ParkedThread {
 public:
  ParkedThread()
      : m_thread([this] {
          m_id = CurrentThreadId();
          m_ready.count_down();
          m_release.wait();
        }) {
    // The id is written before the count-down, so once this wait returns Id() can be read without
    // a lock.
    m_ready.wait();
  }
  ~ParkedThread() {
    // Must come before the join: the thread sits in m_release.wait() until then and the join would
    // never return.
    m_release.count_down();
    m_thread.join();
  }
  uint32_t Id() const { return m_id; }

 private:
  std::latch m_ready{1};
  std::latch m_release{1};
  uint32_t m_id = 0;
  // Declared last, so the latches and the id are constructed before the thread starts using them.
  std::thread m_thread;
};

TEST(Scheduling, AnotherThreadsLevelIsSetAndReadBack) {
  ParkedThread thread;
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
  ASSERT_TRUE(SetProcessPriorityClass(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), DWORD{NORMAL_PRIORITY_CLASS});
  EXPECT_FALSE(SetProcessPriorityClass(0x80));  // high priority is not among the switches
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), DWORD{NORMAL_PRIORITY_CLASS});
}

}  // namespace
}  // namespace orvyn::platform
