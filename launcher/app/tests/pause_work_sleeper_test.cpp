// The sleeper that lends one pause to a piece of work: the pause lasts as long as asked (or as the
// work, when that is longer), the work runs once, only on the thread that handed it over.
#include <gtest/gtest.h>

#include <thread>

#include "launcher/app/pause_work_sleeper.h"

namespace orvyn::launcher {
namespace {

struct PauseCase {
  const char* name;
  bool withWork;
  uint32_t workMs;
  uint32_t pauseMs;
  uint64_t expectedMs;  // how far the clock moved in the first pause
};

TEST(PauseWorkSleeper, APauseLastsAsLongAsAskedWithTheWorkInsideIt) {
  const PauseCase cases[] = {
      {"no work", false, 0, 500, 500},
      {"work shorter than the pause", true, 300, 500, 500},
      {"work as long as the pause", true, 500, 500, 500},
      {"work longer than the pause", true, 700, 500, 700},
      {"work in a pause of nothing", true, 40, 0, 40},
  };
  for (const PauseCase& c : cases) {
    platform::ManualClock clock;
    PauseWorkSleeper sleeper(clock, clock);
    int runs = 0;
    if (c.withWork) {
      sleeper.RunInNextPause([&] {
        ++runs;
        clock.AdvanceMs(c.workMs);
      });
    }
    sleeper.SleepMs(c.pauseMs);
    EXPECT_EQ(clock.MicrosecondCounter() / 1000u, c.expectedMs) << c.name;
    sleeper.SleepMs(c.pauseMs);  // the next pause is a plain one
    EXPECT_EQ(clock.MicrosecondCounter() / 1000u, c.expectedMs + c.pauseMs) << c.name;
    EXPECT_EQ(runs, c.withWork ? 1 : 0) << c.name;
    EXPECT_EQ(sleeper.Withdraw(), c.withWork) << c.name;
  }
}

TEST(PauseWorkSleeper, OtherThreadsSleepPlainlyAndWithdrawnWorkNeverRuns) {
  platform::ManualClock clock;
  PauseWorkSleeper sleeper(clock, clock);
  int runs = 0;
  sleeper.RunInNextPause([&] { ++runs; });
  std::thread other([&] { sleeper.SleepMs(100); });
  other.join();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(sleeper.Withdraw());
  sleeper.SleepMs(100);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(clock.MicrosecondCounter() / 1000u, 200u);
}

}  // namespace
}  // namespace orvyn::launcher
