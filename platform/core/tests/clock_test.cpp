/*
 * Checks the system clock and sleeper, the manual clock that tests can move by hand, and the
 * process-wide current clock that the free functions read.
 */
#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

TEST(SystemClock, CounterIsMonotonic) {
  SystemClock clock;
  const uint64_t a = clock.MicrosecondCounter();
  const uint64_t b = clock.MicrosecondCounter();
  EXPECT_LE(a, b);
}

TEST(SystemSleeper, SleepsAtLeastTheAskedTime) {
  SystemClock clock;
  SystemSleeper sleeper;
  const uint64_t before = clock.MicrosecondCounter();
  sleeper.SleepMs(5);
  EXPECT_GE(clock.MicrosecondCounter() - before, 5000u);
}

TEST(ManualClock, MovesOnlyWhenToldAndTheTickWraps) {
  ManualClock clock(0xFFFFFFF0u, 5);
  EXPECT_EQ(clock.TickCount(), 0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10, while the microsecond counter is wider and
  // simply grows by 32000.
  clock.SleepMs(0x20);
  EXPECT_EQ(clock.TickCount(), 0x10u);  // wrapped like the 32-bit tick after ~49.7 days
  EXPECT_EQ(clock.MicrosecondCounter(), 5u + 0x20u * 1000u);
  // Seven microseconds do not fill a millisecond, so the tick stands still.
  clock.AdvanceMicroseconds(7);
  EXPECT_EQ(clock.TickCount(), 0x10u);
  EXPECT_EQ(clock.MicrosecondCounter(), 5u + 0x20u * 1000u + 7u);
}

TEST(CurrentClock, CanBeReplacedAndRestored) {
  ManualClock fake(1234, 99);
  SetCurrentClock(&fake);
  EXPECT_EQ(GetTickCount32(), 1234u);
  EXPECT_EQ(QueryMicroseconds(), 99u);
  // Null brings the default clock back; this has to happen before the local fake goes out of
  // scope.
  SetCurrentClock(nullptr);
  EXPECT_EQ(&CurrentClock(), &DefaultSystemClock());
  EXPECT_GT(QueryMicroseconds(), 0u);
}

}  // namespace
}  // namespace orvyn::platform
