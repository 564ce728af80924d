/*
 * Exercises the portable thread layer: the event, name cutting, affinity, and threads that are
 * created suspended, set up and then resumed. A test thread writes what it sees of itself into a
 * shared record, which the test reads after dropping the thread object, counting on that drop to
 * wait for the body. Where systems differ, the expected value comes from the observed-priority
 * helpers, so the same checks hold on Linux and Windows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/threads/manual_reset_event.h"
#include "platform/threads/native_thread.h"
#include "platform/threads/scheduling.h"
#include "platform/threads/tests/observed_priority.h"
#include "platform/threads/thread_calls.h"
#include "testsupport/latch.h"

namespace orvyn::platform {
namespace {

// WaitFor(0) does not block, so its result is simply the event's state at that moment.
TEST(ManualResetEvent, StaysSetUntilReset) {
  for (bool initially : {false, true}) {
    ManualResetEvent event(initially);
    EXPECT_EQ(event.IsSet(), initially);
    EXPECT_EQ(event.WaitFor(0), initially);
    event.Set();
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_TRUE(event.WaitFor(0)) << "a manual-reset event is not consumed by a wait";
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(1));
  }
}

// The latch shows that the three threads have started, not that they already block in Wait. One
// that arrives after Set still gets through, because the event stays set; if a waiter were missed,
// its join would hang.
TEST(ManualResetEvent, SetReleasesEveryWaiter) {
  ManualResetEvent event(false);
  testsupport::Latch waiting(3);
  std::atomic<int> released{0};
  std::thread waiters[3];
  for (std::thread& t : waiters) {
    t = std::thread([&] {
      waiting.count_down();
      event.Wait();
      released.fetch_add(1);
    });
  }
  waiting.wait();
  event.Set();
  for (std::thread& t : waiters) {
    t.join();
  }
  EXPECT_EQ(released.load(), 3);
}

TEST(ThreadName, CutToTheSystemLimit) {
  struct Case {
    std::string name;
    std::string expected;
  };
  // In the last case the cut starts at byte 15, which is 0xA9, a continuation byte, and steps back
  // to 14, the lead byte 0xC3, leaving the 14 letters before it.
  const Case cases[] = {
      {"", ""},
      {"PatchInstaller", "PatchInstaller"},
      {"HttpClientUpdat", "HttpClientUpdat"},
      {"HttpClientUpdater", "HttpClientUpdat"},
      {"ORVYNThread_Brix_with_27chars", "ORVYNThread_Bri"},
      // A two-byte character straddling the limit is dropped whole.
      {"abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutThreadName(c.name), c.expected) << c.name;
  }
}

TEST(ThreadCalls, AffinityOfTheCallingThread) {
  uint64_t process_mask = 0;
  uint64_t system_mask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(&process_mask, &system_mask));
  ASSERT_NE(process_mask, 0u);
  EXPECT_EQ(process_mask & ~system_mask, 0u);

  // The masks are changed in scratch threads, so the test runner's own thread keeps its affinity
  // for later tests.
  std::thread([&] {
    EXPECT_FALSE(SetCurrentThreadAffinityMask(0));
    // Keeps the lowest set bit: for 0b1100, ~mask + 1 ends in 0100, and the AND leaves 0b0100.
    // Processor 0 may not be among those allowed, so a fixed mask of 1 could fail.
    const uint64_t lowest = process_mask & (~process_mask + 1);
    ASSERT_TRUE(SetCurrentThreadAffinityMask(lowest));
    EXPECT_EQ(GetCurrentThreadAffinityMask(), lowest);
    // A helper started from a thread held to one processor may inherit that; it may spread again.
    std::thread([&] {
      if (NewThreadsInheritAffinity()) {
        EXPECT_EQ(GetCurrentThreadAffinityMask(), lowest);
      }
      ASSERT_TRUE(SpreadCurrentThreadOverProcess());
      EXPECT_EQ(GetCurrentThreadAffinityMask(), process_mask);
    }).join();
  }).join();
}

// Only the run count is atomic; the other fields are plain and must not be read while the thread
// may still be running.
struct Probe {
  std::atomic<int> runs{0};
  uint32_t id = 0;
  std::string name;
  uint64_t affinity = 0;
  int priority = 0;
};

void RecordProbe(void* argument) {
  auto* probe = static_cast<Probe*>(argument);
  probe->id = CurrentThreadId();
  probe->name = GetCurrentThreadName();
  probe->affinity = GetCurrentThreadAffinityMask();
  probe->priority = ObservedPriorityOfThisThread();
  probe->runs.fetch_add(1);
}

// One probe serves both halves: its count must still be 0 after the first thread, so the 1 at the
// end belongs to the resumed thread alone.
TEST(NativeThread, RunsOnlyAfterResume) {
  Probe probe;
  {
    auto thread = NativeThread::CreateSuspended(0, RecordProbe, &probe, "never-resumed");
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->GetId(), 0u);
  }
  EXPECT_EQ(probe.runs.load(), 0) << "a thread dropped while suspended must not run";

  uint32_t id = 0;
  {
    auto thread = NativeThread::CreateSuspended(0, RecordProbe, &probe, "HttpClientUpdater");
    ASSERT_NE(thread, nullptr);
    id = thread->GetId();
    thread->Resume();
  }
  EXPECT_EQ(probe.runs.load(), 1);
  EXPECT_EQ(probe.id, id);
  EXPECT_EQ(probe.name, "HttpClientUpdat");
}

TEST(NativeThread, AffinityAndPriorityApplyBeforeTheBodyRuns) {
  uint64_t process_mask = 0;
  uint64_t system_mask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(&process_mask, &system_mask));
  const uint64_t lowest = process_mask & (~process_mask + 1);

  Probe probe;
  auto thread = NativeThread::CreateSuspended(0, RecordProbe, &probe, "probe");
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->GetPriority(), kThreadPriorityNormal);
  ASSERT_TRUE(thread->SetAffinityMask(lowest));
  ASSERT_TRUE(thread->SetPriority(kThreadPriorityLowest));
  EXPECT_EQ(thread->GetPriority(), kThreadPriorityLowest);
  thread->Resume();
  thread.reset();
  EXPECT_EQ(probe.affinity, lowest);
  // Compared through the helper because a Linux thread lowered by its scheduling class keeps nice
  // 0.
  EXPECT_EQ(probe.priority, ObservedPriorityFor(kThreadPriorityLowest));
}

TEST(NativeThread, InjectedFailuresComeFirst) {
  Probe probe;
  InjectThreadCreateFailures(2);
  EXPECT_EQ(NativeThread::CreateSuspended(0, RecordProbe, &probe, "x"), nullptr);
  EXPECT_EQ(NativeThread::CreateSuspended(0, RecordProbe, &probe, "x"), nullptr);
  // The third call uses up no injected failure, so none is left over for later tests.
  EXPECT_NE(NativeThread::CreateSuspended(0, RecordProbe, &probe, "x"), nullptr);
}

TEST(ThreadPriority, MapsToNiceAndBack) {
  struct Case {
    int priority;
    int nice;
  };
  const Case cases[] = {
      {kThreadPriorityIdle, 19},          {kThreadPriorityLowest, 10},
      {kThreadPriorityBelowNormal, 5},    {kThreadPriorityNormal, 0},
      {kThreadPriorityAboveNormal, -5},   {kThreadPriorityHighest, -10},
      {kThreadPriorityTimeCritical, -20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NiceFromThreadPriority(c.priority), c.nice) << c.priority;
    EXPECT_EQ(ThreadPriorityFromNice(c.nice), c.priority) << c.nice;
  }
  // These nice values match no level exactly: 3 lies nearer to 5 than to 0, and 1 nearer to 0.
  EXPECT_EQ(ThreadPriorityFromNice(3), kThreadPriorityBelowNormal);
  EXPECT_EQ(ThreadPriorityFromNice(1), kThreadPriorityNormal);
}

}  // namespace
}  // namespace orvyn::platform
