#include "platform/ui/display_failure.h"

#include <gtest/gtest.h>

#include "testsupport/scoped_env.h"

namespace orvyn::platform {
namespace {

// What the log says, and whether the display is asked again, for displays that cannot be opened.
TEST(DisplayFailure, SaysWhyAndWhetherToAskAgain) {
  const struct {
    const char* display;  // null: DISPLAY not set
    const char* said;
    bool mayAnswerLater;
  } cases[] = {
      {nullptr, "no display is named (DISPLAY is not set)", false},
      {"", "no display is named (DISPLAY is not set)", false},
      {"not a display", "display \"not a display\" is not a display name", false},
      // No server listens there (yet): one may come up, or be restarting.
      {":59999", "display \":59999\" cannot be reached: ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "(unset)");
    const testsupport::ScopedEnv display("DISPLAY", c.display);
    const DisplayFailure failure = DescribeDisplayFailure();
    EXPECT_EQ(failure.reason.rfind(c.said, 0), 0u) << failure.reason;
    EXPECT_EQ(failure.mayAnswerLater, c.mayAnswerLater);
  }
}

}  // namespace
}  // namespace orvyn::platform
