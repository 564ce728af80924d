#include "platform/core/time_scale.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

TEST(TimeScale, OnlyWholeNumbersInRangeCount) {
  struct Case {
    const char* text;
    uint32_t scale;
  };
  const Case cases[] = {
      {nullptr, 1}, {"", 1},   {"10", 10}, {"1000", 1000}, {"1001", 1}, {"0", 1},
      {"-5", 1},    {"2x", 1}, {" 3", 1},  {"1.5", 1},     {"7", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTimeScale(c.text), c.scale) << (c.text ? c.text : "(null)");
  }
}

TEST(TimeScale, TheTestsRunUnscaled) {
  // The unit tests never set the variable; a scaled run would make every timing here wrong.
  EXPECT_EQ(TimeScale(), 1u);
  EXPECT_EQ(ScaledWaitMs(0), 0u);
  EXPECT_EQ(ScaledWaitMs(250), 250u);
}

}  // namespace
}  // namespace orvyn::platform
