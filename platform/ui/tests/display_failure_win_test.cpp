#include "platform/ui/display_failure.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

// Asked after a failure that the desktop has since got over, the description says it answers.
TEST(DisplayFailure, AnInteractiveDesktopAnswers) {
  const DisplayFailure failure = DescribeDisplayFailure();
  EXPECT_EQ(failure.reason, "the desktop answers now");
  EXPECT_TRUE(failure.mayAnswerLater);
}

}  // namespace
}  // namespace orvyn::platform
