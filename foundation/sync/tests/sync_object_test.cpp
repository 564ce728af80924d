/*
 * Exercises the lock's promises: readers share, a writer excludes everyone else, and a writer may
 * nest. The first two tests use latches to hold the lock at a known moment while other attempts
 * are made, and the last lets threads collide freely and looks for overlap. After each test's
 * final leave IsLocked must be false, which also shows that refused attempts took their
 * announcement back.
 */
#include "foundation/sync/sync_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testsupport/latch.h"

namespace orvyn::foundation {
namespace {

TEST(SyncObject, ReadersShareAndKeepWritersOut) {
  SyncObject lock;
  EXPECT_FALSE(lock.IsLocked());

  testsupport::Latch held(2);
  testsupport::Latch release(1);
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      lock.EnterShared();
      held.count_down();
      release.wait();
      lock.LeaveShared();
    });
  }
  held.wait();
  EXPECT_TRUE(lock.IsLocked());
  // Raises the exclusive count, sees two shared holders and withdraws; a count left behind would
  // make the third reader's attempt below fail.
  EXPECT_FALSE(lock.TryEnterExclusive());
  EXPECT_TRUE(lock.TryEnterShared()) << "a third reader joins the other two";
  lock.LeaveShared();
  release.count_down();
  for (std::thread& t : readers) {
    t.join();
  }

  EXPECT_FALSE(lock.IsLocked());
  ASSERT_TRUE(lock.TryEnterExclusive());
  EXPECT_TRUE(lock.IsLocked());
  lock.LeaveExclusive();
  EXPECT_FALSE(lock.IsLocked());
}

TEST(SyncObject, WriterKeepsReadersAndOtherWritersOut) {
  SyncObject lock;
  lock.EnterExclusive();

  std::atomic<bool> second_writer_in{false};
  testsupport::Latch announced(1);
  std::thread other([&] {
    EXPECT_FALSE(lock.TryEnterShared());
    announced.count_down();
    lock.EnterExclusive();  // queues on the critical section behind the holder
    second_writer_in = true;
    lock.LeaveExclusive();
  });
  announced.wait();
  EXPECT_FALSE(second_writer_in.load());
  // The refusal does not depend on the thread: the exclusive holder itself cannot enter the shared
  // side.
  EXPECT_FALSE(lock.TryEnterShared());
  lock.LeaveExclusive();
  other.join();
  EXPECT_TRUE(second_writer_in.load());
  EXPECT_FALSE(lock.IsLocked());
}

TEST(SyncObject, ExclusiveHolderMayEnterAgain) {
  SyncObject lock;
  lock.EnterExclusive();
  // Passes the announce step because only the shared count is tested, then relocks the re-entrant
  // mutex. The exclusive count goes 1, 2, 3 over the three entries, so two leaves still keep the
  // lock held.
  ASSERT_TRUE(lock.TryEnterExclusive());
  lock.EnterExclusive();
  lock.LeaveExclusive();
  lock.LeaveExclusive();
  EXPECT_TRUE(lock.IsLocked());
  lock.LeaveExclusive();
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_TRUE(lock.TryEnterShared());
  lock.LeaveShared();
}

// Readers and writers hammer one lock; a writer must never overlap anyone, and the guarded
// counter written by writers must come out exact.
TEST(SyncObject, StressReadersAndWriters) {
  SyncObject lock;
  constexpr int kThreads = 4;
  constexpr int kRounds = 600;
  std::atomic<int> readers_inside{0};
  std::atomic<int> writers_inside{0};
  std::atomic<bool> overlap{false};
  // Deliberately not atomic: only the lock protects it, so a broken exclusion can show up as a
  // lost increment.
  long guarded = 0;

  testsupport::Latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds; ++i) {
        // 600 rounds are a multiple of 3, so each thread writes 200 times whatever its t, 800 in
        // all; t only staggers who writes when.
        if ((i + t) % 3 == 0) {
          lock.EnterExclusive();
          // The first test catches another writer inside, the second a reader.
          if (writers_inside.fetch_add(1) != 0 || readers_inside.load() != 0) {
            overlap = true;
          }
          ++guarded;
          writers_inside.fetch_sub(1);
          lock.LeaveExclusive();
        } else {
          lock.EnterShared();
          readers_inside.fetch_add(1);
          if (writers_inside.load() != 0) {
            overlap = true;
          }
          [[maybe_unused]] volatile long seen = guarded;
          readers_inside.fetch_sub(1);
          lock.LeaveShared();
        }
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  EXPECT_FALSE(overlap.load());
  EXPECT_EQ(guarded, static_cast<long>(kThreads * kRounds / 3));
  EXPECT_FALSE(lock.IsLocked());
}

}  // namespace
}  // namespace orvyn::foundation
