#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/http/http_timeouts.h"

namespace orvyn::platform {
namespace {

// long is 64 bits on Linux and 32 on Windows: the cases hold on both.
constexpr long kLongest = std::numeric_limits<long>::max();
constexpr std::int32_t kLongestMs = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kLargestScale = std::numeric_limits<std::uint32_t>::max();

// Whole-process tests shorten every wait; a silent server must time a transfer out just as
// much sooner, and a bound that would round to nothing keeps its shortest value instead.
TEST(HttpTimeouts, TheTimeScaleShortensTheTimeOuts) {
  const struct {
    HttpTimeouts given;
    uint32_t scale;
    long connectMs;
    long lowSpeedSeconds;
  } cases[] = {
      {{60000, 30}, 1, 60000, 30},
      {{60000, 30}, 10, 6000, 3},
      {{60000, 30}, 20, 3000, 2},  // 1.5 s of silence cannot be asked for: rounded up
      {{60000, 30}, 1000, 60, 1},
      {{5000, 1}, 1000, 5, 1},
      {{0, 0}, 10, 0, 0},  // 0 stays libcurl's own default, not the shortest bound
      // The largest values and scales neither wrap nor lose their rounding.
      {{2147483647, 2147483647}, 2, 1073741823, 1073741824},
      {{kLongest, kLongest}, 10, kLongest / 10, kLongest / 10 + 1},
      {{60000, 30}, kLargestScale, 1, 1},
      {{2147483647, 2147483647}, kLargestScale, 1, 1},
  };
  for (const auto& c : cases) {
    const HttpTimeouts scaled = ScaleHttpTimeouts(c.given, c.scale);
    EXPECT_EQ(scaled.connectMs, c.connectMs) << c.given.connectMs << " / " << c.scale;
    EXPECT_EQ(scaled.lowSpeedSeconds, c.lowSpeedSeconds)
        << c.given.lowSpeedSeconds << " / " << c.scale;
  }
}

// The system takes signed 32-bit milliseconds: a long bound is cut to the longest one there is,
// never wrapped into a negative (refused) or a short one.
TEST(HttpTimeouts, MillisecondsForTheSystemAreCutNeverWrapped) {
  const struct {
    HttpTimeouts given;
    std::int32_t connect;
    std::int32_t silence;
  } cases[] = {
      {{60000, 30}, 60000, 30000},
      {{0, 0}, 0, 0},
      {{-1, -5}, 0, 0},
      {{2147483647, 2147483}, kLongestMs, 2147483000},
      {{60000, 2147484}, 60000, kLongestMs},
      {{60000, 3000000}, 60000, kLongestMs},
      {{kLongest, kLongest}, kLongestMs, kLongestMs},
  };
  for (const auto& c : cases) {
    const HttpTimeoutsMs ms = HttpTimeoutsInMs(c.given);
    EXPECT_EQ(ms.connect, c.connect) << c.given.connectMs;
    EXPECT_EQ(ms.silence, c.silence) << c.given.lowSpeedSeconds;
  }
}

}  // namespace
}  // namespace orvyn::platform
