#include <windows.h>

#include <gtest/gtest.h>

#include "platform/core/clock.h"

namespace orvyn::platform {
namespace {

TEST(SystemClock, TickIsTheSystemTickAndTheCounterKeepsPaceWithIt) {
  SystemClock clock;
  const uint32_t expected = GetTickCount();
  const uint32_t tick = clock.TickCount();
  EXPECT_LE(static_cast<uint32_t>(tick - expected), 1000u);  // same clock, read just after

  // The counter's span lies between an inner and an outer span of ticks, whatever the machine's
  // load delays between the reads; a wrong counter frequency would put it outside by a factor.
  // The slack is the tick's own granularity.
  const uint32_t outerStart = clock.TickCount();
  const uint64_t counterStart = clock.MicrosecondCounter();
  const uint32_t innerStart = clock.TickCount();
  Sleep(300);
  const uint32_t innerEnd = clock.TickCount();
  const uint64_t counterEnd = clock.MicrosecondCounter();
  const uint32_t outerEnd = clock.TickCount();
  const uint64_t counterMs = (counterEnd - counterStart) / 1000u;
  EXPECT_GE(counterMs, 250u);
  EXPECT_GE(counterMs + 50u, static_cast<uint32_t>(innerEnd - innerStart));
  EXPECT_LE(counterMs, static_cast<uint32_t>(outerEnd - outerStart) + 50u);
}

}  // namespace
}  // namespace orvyn::platform
