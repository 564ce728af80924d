/*
 * Drives the one process-wide ThreadRegistry through slot reuse, its capacity limit, racing
 * creation, deletion of auto-delete threads and the stopping of everything at once. The tests
 * share that registry through Get, so each begins by tearing down what an earlier one left.
 * Events, latches and polling hold the threads at known points, so slots and counts are read only
 * after the change under test has happened.
 */
#include "foundation/threads/thread_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/threads/thread.h"
#include "foundation/threads/thread_calls.h"
#include "foundation/threads/worker_thread.h"
#include "platform/threads/manual_reset_event.h"
#include "testsupport/latch.h"
#include "testsupport/wait_until.h"

namespace orvyn::foundation {
namespace {

// Every test starts from a fresh registry with no thread in it.
ThreadRegistry* FreshRegistry() {
  if (ThreadRegistry* old = ThreadRegistry::Get()) {
    old->StopAllAndDestroy();
  }
  EXPECT_EQ(ThreadRegistry::Get(), nullptr);
  return ThreadRegistry::Create();
}

// A thread whose body ends when the test releases it.
class GatedThread : public Thread {
 public:
  void Run() override { release.Wait(); }
  platform::ManualResetEvent release{false};
};

TEST(ThreadRegistry, EndedThreadsLeaveHolesThatLaterThreadsFill) {
  ThreadRegistry* registry = FreshRegistry();
  GatedThread a, b, c, d;
  for (GatedThread* t : {&a, &b, &c}) {
    ASSERT_NE(t->Start(false, 0, 0, "gated"), Thread::kInvalidThreadId);
  }
  EXPECT_EQ(registry->GetCount(), 3);
  EXPECT_EQ(registry->GetSlot(0), &a);
  EXPECT_EQ(registry->GetSlot(1), &b);
  EXPECT_EQ(registry->GetSlot(2), &c);

  b.release.Set();
  b.Wait();
  EXPECT_EQ(registry->GetSlot(1), nullptr);
  // GetCount is the end of the used range, not the number of live threads: a and c still hold
  // slots 0 and 2, so it stays 3 although slot 1 is empty.
  EXPECT_EQ(registry->GetCount(), 3);

  c.release.Set();
  c.Wait();
  EXPECT_EQ(registry->GetSlot(2), nullptr);
  // Freeing slot 2 lowers the range by one step only, to 2; the hole at slot 1 stays inside it.
  EXPECT_EQ(registry->GetCount(), 2);

  ASSERT_NE(d.Start(false, 0, 0, "gated"), Thread::kInvalidThreadId);
  // d takes the hole instead of a new slot at the end, so the count does not move.
  EXPECT_EQ(registry->GetSlot(1), &d);
  EXPECT_EQ(registry->GetCount(), 2);

  // Only the last slot of the used range shrinks it; a hole below stays in range.
  for (GatedThread* t : {&a, &d}) {
    t->release.Set();
    t->Wait();
  }
  // a leaves while d still holds slot 1, so the count stays 2; d's leaving then lowers it to 1,
  // with no thread registered any more.
  EXPECT_EQ(registry->GetSlot(0), nullptr);
  EXPECT_EQ(registry->GetCount(), 1);
}

TEST(ThreadRegistry, RefusesMoreThanItsSlots) {
  ThreadRegistry* registry = FreshRegistry();
  std::vector<std::unique_ptr<Thread>> idle(ThreadRegistry::kSlotCount);
  for (std::unique_ptr<Thread>& t : idle) {
    // These threads are never started; Register alone is enough to take a slot.
    t = std::make_unique<Thread>();
    ASSERT_TRUE(registry->Register(t.get()));
  }
  Thread extra;
  EXPECT_FALSE(registry->Register(&extra));

  GatedThread refused;
  EXPECT_EQ(refused.Start(false, 0, 0, "refused"), Thread::kInvalidThreadId);
  EXPECT_TRUE(refused.IsFinished()) << "nobody may wait for a body that never runs";

  platform::ManualResetEvent finished(false);
  // Back to front, so that each removal frees the last used slot and lowers the count. Front to
  // back would leave holes, and the count would not come down to 0.
  for (auto t = idle.rbegin(); t != idle.rend(); ++t) {
    registry->Unregister(t->get(), false, finished);
  }
  EXPECT_EQ(registry->GetCount(), 0);
}

TEST(ThreadRegistry, CreateRacedGivesOneRegistry) {
  // Create has something to race for only while no registry exists, so the fresh one is destroyed
  // first.
  FreshRegistry()->StopAllAndDestroy();
  ASSERT_EQ(ThreadRegistry::Get(), nullptr);
  constexpr int kRacers = 8;
  testsupport::Latch start(kRacers);
  std::vector<ThreadRegistry*> seen(kRacers);
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i) {
    racers.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each racer writes its own element and the test reads them only after the joins, so no lock
      // is needed.
      seen[i] = ThreadRegistry::Create();
    });
  }
  for (std::thread& t : racers) {
    t.join();
  }
  for (ThreadRegistry* registry : seen) {
    EXPECT_EQ(registry, ThreadRegistry::Get());
  }
  // The registry was made by one of the racers, so the creator it recorded cannot be the test's
  // thread.
  EXPECT_EQ(ThreadRegistry::Get()->GetCreatorThreadId() != QueryCurrentThreadId(), true);
}

// Auto-delete threads are deleted once a later registry call finds them retired.
class CountedThread : public Thread {
 public:
  explicit CountedThread(std::atomic<int>* deleted) : m_deleted(deleted) {}
  ~CountedThread() override { m_deleted->fetch_add(1); }

 private:
  std::atomic<int>* m_deleted;
};

TEST(ThreadRegistry, DeletesRetiredAutoDeleteThreads) {
  ThreadRegistry* registry = FreshRegistry();
  std::atomic<int> deleted{0};

  auto first = std::make_unique<CountedThread>(&deleted);
  Thread* first_raw = first.get();
  // Ownership is given up only after Start has succeeded; if the assertion leaves the test, the
  // unique_ptr still deletes the thread.
  ASSERT_NE(first->Start(true, 0, 0, "auto"), Thread::kInvalidThreadId);
  first.release();  // the registry owns it now
  ASSERT_TRUE(testsupport::WaitUntil([&] { return registry->GetRetiredThread() == first_raw; }));
  // Being retired does not delete the thread yet; that takes a later registry call.
  EXPECT_EQ(deleted.load(), 0);

  auto second = std::make_unique<CountedThread>(&deleted);
  Thread* second_raw = second.get();
  ASSERT_NE(second->Start(true, 0, 0, "auto"), Thread::kInvalidThreadId);
  second.release();
  EXPECT_EQ(deleted.load(), 1) << "an appending registration deletes the retired thread";
  ASSERT_TRUE(testsupport::WaitUntil([&] { return registry->GetRetiredThread() == second_raw; }));

  // No further registration follows to delete the second thread, so it is done by hand, which
  // brings the total to 2.
  registry->DeleteRetiredThread();
  EXPECT_EQ(deleted.load(), 2);
  EXPECT_EQ(registry->GetRetiredThread(), nullptr);
  EXPECT_EQ(registry->GetCount(), 0);
}

// A worker whose steps never end by themselves and ignore the stop flag.
class EndlessWorker : public WorkerThread {
 public:
  EndlessWorker(bool sleep, testsupport::Latch* running)
      : WorkerThread(sleep, "EndlessWorker", 1), m_running(running) {}
  std::function<void()> on_first_step;

 protected:
  int32_t Step() override {
    // Counts down once per worker. The steps go on without end, so one worker could otherwise use
    // up a latch it shares with threads that are not running yet.
    if (!m_stepped) {
      m_stepped = true;
      if (on_first_step) {
        // Runs before the count-down, so whoever waits on the latch also knows that the callback
        // has returned.
        on_first_step();
      }
      m_running->count_down();
    }
    return 0;
  }

 private:
  testsupport::Latch* m_running;
  bool m_stepped = false;
};

// A plain thread can only be stopped through its flag.
class FlagPollingThread : public Thread {
 public:
  explicit FlagPollingThread(testsupport::Latch* running) : m_running(running) {}
  void Run() override {
    m_running->count_down();
    while (!IsStopRequested()) {
      YieldThread();
    }
  }

 private:
  testsupport::Latch* m_running;
};

TEST(ThreadRegistry, StopAllAndDestroyStopsWorkersAndDestroysItself) {
  FreshRegistry();
  testsupport::Latch running(3);
  EndlessWorker busy(false, &running);
  EndlessWorker sleepy(true, &running);
  FlagPollingThread polling(&running);
  ASSERT_TRUE(busy.Start(0, 0));
  ASSERT_TRUE(sleepy.Start(0, 0));
  ASSERT_NE(polling.Start(false, 0, 0, "poll"), Thread::kInvalidThreadId);
  running.wait();

  ThreadRegistry::Get()->StopAllAndDestroy();
  EXPECT_EQ(ThreadRegistry::Get(), nullptr);
  // The list type is spelled out because the three pointers have different types, from which a
  // braced list cannot deduce one.
  for (Thread* t : std::initializer_list<Thread*>{&busy, &sleepy, &polling}) {
    EXPECT_TRUE(t->IsFinished());
  }
  EXPECT_EQ(busy.GetState(), THREAD_FINISHED);
  EXPECT_EQ(sleepy.GetState(), THREAD_FINISHED);
}

TEST(ThreadRegistry, StopAllAndDestroyFromARegisteredThreadSkipsItself) {
  FreshRegistry();
  testsupport::Latch other_running(1);
  EndlessWorker other(false, &other_running);
  ASSERT_TRUE(other.Start(0, 0));
  other_running.wait();

  testsupport::Latch self_running(1);
  EndlessWorker self(false, &self_running);
  // The call comes from inside self's own step, where waiting for self to finish would never end.
  // So other is stopped and the registry goes, while self steps on.
  self.on_first_step = [] { ThreadRegistry::Get()->StopAllAndDestroy(); };
  ASSERT_TRUE(self.Start(0, 0));
  self_running.wait();

  EXPECT_TRUE(other.IsFinished());
  EXPECT_EQ(ThreadRegistry::Get(), nullptr);
  EXPECT_FALSE(self.IsFinished()) << "the caller keeps running";
  // Ends self while its latch and members still exist, and shows that Stop works with the registry
  // gone.
  self.Stop();
  EXPECT_TRUE(self.IsFinished());
}

TEST(ThreadRegistry, StopAllAndDestroyWithNothingRegistered) {
  FreshRegistry()->StopAllAndDestroy();
  EXPECT_EQ(ThreadRegistry::Get(), nullptr);
  // The worker is never started: constructing it is enough to bring a registry back.
  WorkerThread later(false, "later", 0);
  EXPECT_NE(ThreadRegistry::Get(), nullptr) << "a new worker creates a new registry";
}

}  // namespace
}  // namespace orvyn::foundation
