#include <gtest/gtest.h>

#include "platform/http/http_timeouts.h"

namespace orvyn::platform {
namespace {

// Whole-process tests shorten every wait; a silent server must time a transfer out just as
// much sooner, and a bound that would round to nothing keeps its shortest value instead.
TEST(HttpTimeouts, TheTimeScaleShortensTheTimeOuts) {
  const struct {
    HttpTimeouts given;
    uint32_t scale;
    long connectMs;
    long lowSpeedSeconds;
  } cases[] = {
      {{60000, 30}, 1, 60000, 30}, {{60000, 30}, 10, 6000, 3},
      {{60000, 30}, 20, 3000, 2},  // 1.5 s of silence cannot be asked for: rounded up
      {{60000, 30}, 1000, 60, 1},  {{5000, 1}, 1000, 5, 1},
      {{0, 0}, 10, 0, 0},  // 0 stays libcurl's own default, not the shortest bound
  };
  for (const auto& c : cases) {
    const HttpTimeouts scaled = ScaleHttpTimeouts(c.given, c.scale);
    EXPECT_EQ(scaled.connectMs, c.connectMs) << c.given.connectMs << " / " << c.scale;
    EXPECT_EQ(scaled.lowSpeedSeconds, c.lowSpeedSeconds)
        << c.given.lowSpeedSeconds << " / " << c.scale;
  }
}

}  // namespace
}  // namespace orvyn::platform
