// The sleeper that lends one pause to a piece of work: the pause lasts as long as asked (or as the
// work, when that is longer), the work runs once, in the first pause long enough, only on the
// thread that handed it over.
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
  bool runsInFirst;
  uint64_t expectedMs;  // how far the clock moved in the first pause
};

constexpr uint32_t MINIMUM_MS = 100;

TEST(PauseWorkSleeper, APauseLastsAsLongAsAskedWithTheWorkInsideIt) {
  const PauseCase cases[] = {
      {"no work", false, 0, 500, false, 500},
      {"work shorter than the pause", true, 300, 500, true, 500},
      {"work as long as the pause", true, 500, 500, true, 500},
      {"work longer than the pause", true, 700, 500, true, 700},
      {"a pause just long enough", true, 40, MINIMUM_MS, true, MINIMUM_MS},
      {"a pause too short for the work", true, 40, MINIMUM_MS - 1, false, MINIMUM_MS - 1},
  };
  for (const PauseCase& c : cases) {
    platform::ManualClock clock;
    PauseWorkSleeper sleeper(clock, clock);
    int runs = 0;
    if (c.withWork) {
      sleeper.RunInNextPause(
          [&] {
            ++runs;
            clock.AdvanceMs(c.workMs);
          },
          MINIMUM_MS);
    }
    sleeper.SleepMs(c.pauseMs);
    EXPECT_EQ(clock.MicrosecondCounter() / 1000u, c.expectedMs) << c.name;
    EXPECT_EQ(runs, c.runsInFirst ? 1 : 0) << c.name;
    sleeper.SleepMs(MINIMUM_MS);  // runs work still waiting; a plain pause after it ran
    EXPECT_EQ(runs, c.withWork ? 1 : 0) << c.name;
    EXPECT_EQ(sleeper.Withdraw(), c.withWork) << c.name;
  }
}

TEST(PauseWorkSleeper, OtherThreadsSleepPlainlyAndWithdrawnWorkNeverRuns) {
  platform::ManualClock clock;
  PauseWorkSleeper sleeper(clock, clock);
  int runs = 0;
  sleeper.RunInNextPause([&] { ++runs; }, 0);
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
