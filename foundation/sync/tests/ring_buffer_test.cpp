/*
 * Checks the ring first from a single thread, where capacity, order, slot copying and the growth
 * of positions are exact, and then with threads, where commit order and loss-free delivery matter.
 * The single-threaded cases either go through Push and Pop or take the reserve and commit steps
 * one by one to look at the states between them. The threaded cases collect results per thread or
 * in atomics and judge them after the joins.
 */
#include "foundation/sync/ring_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "testsupport/latch.h"

namespace orvyn::foundation {
namespace {

// An empty ring also yields 0 here, so got is what tells a stored 0 from no entry; it is true only
// when Pop hands back the address it was given.
uint64_t PopValue(RingBuffer& ring, bool* got) {
  uint64_t value = 0;
  *got = ring.Pop(&value) == &value;
  return value;
}

TEST(RingBuffer, NewRingIsEmpty) {
  RingBuffer ring(8, 257, 0);
  uint64_t value = 0;
  EXPECT_EQ(ring.Pop(&value), nullptr);
  EXPECT_EQ(ring.GetCount(), 0);
  RingBuffer::Position position = 0;
  EXPECT_EQ(ring.ReserveRead(&position), nullptr);
}

TEST(RingBuffer, HoldsOneEntryLessThanItsSlots) {
  struct Case {
    uint32_t slots;
  };
  for (const Case& c : {Case{2}, Case{4}, Case{257}}) {
    SCOPED_TRACE(c.slots);
    RingBuffer ring(8, c.slots, 0);
    // Pushes slots - 1 entries: one for 2 slots, 256 for 257. The values start at 0, so the first
    // pop below must give 0.
    for (uint64_t i = 0; i + 1 < c.slots; ++i) {
      ASSERT_TRUE(ring.Push(&i));
    }
    EXPECT_EQ(ring.GetCount(), static_cast<int32_t>(c.slots - 1));
    uint64_t extra = 999;
    EXPECT_FALSE(ring.Push(&extra));
    EXPECT_EQ(ring.GetCount(), static_cast<int32_t>(c.slots - 1));

    bool got = false;
    EXPECT_EQ(PopValue(ring, &got), 0u);
    EXPECT_TRUE(got);
    // One pop has freed exactly one slot, so the first push fits and the second is refused again.
    EXPECT_TRUE(ring.Push(&extra));
    EXPECT_FALSE(ring.Push(&extra));
  }
}

TEST(RingBuffer, RefusesNoSlotsAndAcceptsNothingInOneSlot) {
  EXPECT_THROW(RingBuffer(8, 0, 0), std::invalid_argument);
  RingBuffer ring(sizeof(uint64_t), 1, 0);
  uint64_t entry = 42;
  uint64_t out = 0;
  RingBuffer::Position position = 0;
  EXPECT_FALSE(ring.Push(&entry));
  EXPECT_EQ(ring.ReserveWrite(&position), nullptr);
  EXPECT_EQ(ring.Pop(&out), nullptr);
  EXPECT_EQ(ring.GetCount(), 0);
}

TEST(RingBuffer, KeepsOrderAcrossManyWraps) {
  RingBuffer ring(sizeof(uint64_t), 4, 7);
  EXPECT_EQ(ring.GetFlag(), 7);
  uint64_t next_in = 0;
  uint64_t next_out = 0;
  // Uneven bursts so the positions wrap at every offset of the ring.
  for (int round = 0; round < 200; ++round) {
    // Bursts of 1, 2 and 3 never exceed the three entries that four slots hold, so no push may
    // fail. Three rounds move the positions by 6, which shifts the next starting slot by two.
    const int burst = 1 + round % 3;
    for (int i = 0; i < burst; ++i) {
      ASSERT_TRUE(ring.Push(&next_in));
      ++next_in;
    }
    for (int i = 0; i < burst; ++i) {
      bool got = false;
      ASSERT_EQ(PopValue(ring, &got), next_out);
      ASSERT_TRUE(got);
      ++next_out;
    }
  }
  EXPECT_EQ(ring.GetCount(), 0);
}

TEST(RingBuffer, CopiesWholeSlotsOfAnySize) {
  struct Entry {
    uint32_t id;
    char text[13];
  };
  RingBuffer ring(sizeof(Entry), 3, 0);
  // The text fills all 13 chars with its terminator, so a copy that stopped short of the array's
  // end would show in the string comparison.
  const Entry in{42, "twelve chars"};
  ASSERT_TRUE(ring.Push(&in));
  Entry out{};
  ASSERT_EQ(ring.Pop(&out), &out);
  EXPECT_EQ(out.id, 42u);
  EXPECT_STREQ(out.text, "twelve chars");
}

TEST(RingBuffer, InPlaceSlotsCountUntilReleased) {
  RingBuffer ring(sizeof(uint32_t), 4, 0);
  RingBuffer::Position wpos = 0;
  auto* slot = static_cast<uint32_t*>(ring.ReserveWrite(&wpos));
  ASSERT_NE(slot, nullptr);
  *slot = 0xC0FFEEu;
  EXPECT_EQ(ring.GetCount(), 0) << "an uncommitted slot is not an entry yet";
  ring.CommitWrite(wpos);
  EXPECT_EQ(ring.GetCount(), 1);

  RingBuffer::Position rpos = 0;
  const auto* read = static_cast<const uint32_t*>(ring.ReserveRead(&rpos));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(rpos, wpos);
  EXPECT_EQ(*read, 0xC0FFEEu);
  EXPECT_EQ(ring.GetCount(), 1) << "an entry being read still counts";
  RingBuffer::Position other = 0;
  // Read reserved is already 1 and equals write committed, so the entry is not handed out twice
  // although GetCount still reports it.
  EXPECT_EQ(ring.ReserveRead(&other), nullptr);
  ring.CommitRead(rpos);
  EXPECT_EQ(ring.GetCount(), 0);
}

// Positions keep growing across wraps instead of folding back to the slot index, so a
// reservation made stale by a whole turn of the ring can never match again.
TEST(RingBuffer, PositionsKeepGrowingAcrossWraps) {
  RingBuffer ring(sizeof(uint32_t), 3, 0);
  // Ten positions over three slots make more than three turns: position 9 uses slot 0 again but
  // must still be reported as 9.
  for (RingBuffer::Position expected = 0; expected < 10; ++expected) {
    RingBuffer::Position wpos = 0;
    auto* slot = static_cast<uint32_t*>(ring.ReserveWrite(&wpos));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(wpos, expected);
    *slot = static_cast<uint32_t>(expected);
    ring.CommitWrite(wpos);

    RingBuffer::Position rpos = 0;
    const auto* read = static_cast<const uint32_t*>(ring.ReserveRead(&rpos));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(rpos, expected);
    EXPECT_EQ(*read, expected);
    ring.CommitRead(rpos);
  }
  EXPECT_EQ(ring.GetCount(), 0);
}

// A push behind an uncommitted reservation copies its entry but stays inside its commit
// until the earlier slot is published; readers see neither entry before that.
TEST(RingBuffer, EntriesBecomeVisibleInReservationOrder) {
  RingBuffer ring(sizeof(uint64_t), 8, 0);
  RingBuffer::Position first = 0;
  auto* slot = static_cast<uint64_t*>(ring.ReserveWrite(&first));
  ASSERT_NE(slot, nullptr);

  testsupport::Latch pushing(1);
  std::atomic<bool> pushed{false};
  std::thread writer([&] {
    // Signalled before the push, because Push cannot return until the main thread commits the
    // first slot; signalling afterwards would leave both threads waiting for each other.
    pushing.count_down();
    const uint64_t second = 2;
    EXPECT_TRUE(ring.Push(&second));
    pushed = true;
  });
  pushing.wait();

  // Polls for a while instead of once, to give the writer time to copy its entry and reach the
  // wait in its commit. Until position 0 is committed, read reserved and write committed are both
  // 0 and Pop finds nothing.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < until) {
    uint64_t value = 0;
    ASSERT_EQ(ring.Pop(&value), nullptr);
    ASSERT_FALSE(pushed.load());
    std::this_thread::yield();
  }

  *slot = 1;
  // Raises write committed to 1, the value the writer's commit of position 1 waits for, so this
  // must come before the join.
  ring.CommitWrite(first);
  writer.join();
  EXPECT_TRUE(pushed.load());
  bool got = false;
  EXPECT_EQ(PopValue(ring, &got), 1u);
  EXPECT_EQ(PopValue(ring, &got), 2u);
  EXPECT_TRUE(got);
}

// Several writers and readers through a small ring: every entry arrives exactly once and
// each writer's entries arrive in the order it pushed them.
TEST(RingBuffer, StressManyWritersAndReaders) {
  constexpr int kWriters = 3;
  constexpr int kReaders = 3;
  constexpr uint32_t kPerWriter = 5000;
  // Three slots hold two entries for six threads, so writers keep meeting a full ring and readers
  // an empty one.
  RingBuffer ring(sizeof(uint64_t), 3, 0);

  testsupport::Latch start(kWriters + kReaders);
  std::atomic<uint32_t> received{0};
  // Sized before the threads start, and each reader appends only to its own list, so the lists
  // need no lock.
  std::vector<std::vector<uint64_t>> seen(kReaders);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives the joins.
    threads.emplace_back([&, w] {
      start.arrive_and_wait();
      for (uint32_t i = 0; i < kPerWriter; ++i) {
        // Writer number in the upper 32 bits, index in the lower: writer 2, index 5 gives
        // 0x200000005. The cast comes first because an int is too narrow for the shift.
        const uint64_t value = (static_cast<uint64_t>(w) << 32) | i;
        while (!ring.Push(&value)) {
          std::this_thread::yield();
        }
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      start.arrive_and_wait();
      // A null from Pop can mean a lost race as well as an empty ring, so readers stop on the
      // shared total of 15000 and not on the first null.
      while (received.load() < kWriters * kPerWriter) {
        uint64_t value = 0;
        if (ring.Pop(&value) != nullptr) {
          seen[r].push_back(value);
          received.fetch_add(1);
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }

  std::vector<std::vector<bool>> arrived(kWriters, std::vector<bool>(kPerWriter, false));
  for (const std::vector<uint64_t>& values : seen) {
    // Order is checked within one reader's list, since a writer's entries are spread over the
    // readers and nothing records how the lists interleave. Starting at -1 lets index 0 pass.
    std::vector<int64_t> last(kWriters, -1);
    for (uint64_t value : values) {
      const auto writer = static_cast<size_t>(value >> 32);
      const auto index = static_cast<uint32_t>(value);
      ASSERT_LT(writer, static_cast<size_t>(kWriters));
      ASSERT_LT(index, kPerWriter);
      ASSERT_FALSE(arrived[writer][index]) << "entry delivered twice";
      arrived[writer][index] = true;
      ASSERT_GT(static_cast<int64_t>(index), last[writer]) << "entries out of order";
      last[writer] = index;
    }
  }
  // With duplicates already ruled out, a flag still false here is an entry that no reader
  // received.
  for (const std::vector<bool>& flags : arrived) {
    for (bool flag : flags) {
      ASSERT_TRUE(flag) << "entry lost";
    }
  }
  EXPECT_EQ(ring.GetCount(), 0);
}

}  // namespace
}  // namespace orvyn::foundation
