/*
 * Compares the system clock's tick with CLOCK_BOOTTIME, counted in milliseconds and cut to 32
 * bits.
 */
#include <gtest/gtest.h>
#include <time.h>

#include "platform/core/clock.h"

namespace orvyn::platform {
namespace {

TEST(SystemClock, TickFollowsBootTime) {
  SystemClock clock;
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const auto expected = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                              static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
  const uint32_t tick = clock.TickCount();
  // The unsigned difference stays right across a wrap, and a tick behind the expected one turns
  // into a huge number and fails.
  EXPECT_LE(static_cast<uint32_t>(tick - expected), 1000u);  // same clock, read just after
}

}  // namespace
}  // namespace orvyn::platform
