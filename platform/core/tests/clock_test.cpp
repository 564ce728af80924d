#include "platform/core/clock.h"

#include <gtest/gtest.h>
#include <time.h>

namespace orvyn::platform {
namespace {

TEST(SystemClock, TickFollowsBootTimeAndCounterIsMonotonic) {
  SystemClock clock;
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const auto expected = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                              static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
  const uint32_t tick = clock.TickCount();
  EXPECT_LE(static_cast<uint32_t>(tick - expected), 1000u);  // same clock, read just after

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
  clock.SleepMs(0x20);
  EXPECT_EQ(clock.TickCount(), 0x10u);  // wrapped like the 32-bit tick after ~49.7 days
  EXPECT_EQ(clock.MicrosecondCounter(), 5u + 0x20u * 1000u);
  clock.AdvanceMicroseconds(7);
  EXPECT_EQ(clock.TickCount(), 0x10u);
  EXPECT_EQ(clock.MicrosecondCounter(), 5u + 0x20u * 1000u + 7u);
}

TEST(CurrentClock, CanBeReplacedAndRestored) {
  ManualClock fake(1234, 99);
  SetCurrentClock(&fake);
  EXPECT_EQ(GetTickCount32(), 1234u);
  EXPECT_EQ(QueryMicroseconds(), 99u);
  SetCurrentClock(nullptr);
  EXPECT_EQ(&CurrentClock(), &DefaultSystemClock());
  EXPECT_GT(QueryMicroseconds(), 0u);
}

}  // namespace
}  // namespace orvyn::platform
