// On Windows there is no signal to lose the process to; the request still has to fail.
#include <gtest/gtest.h>

#include "net/http/tests/process/closing_server.h"

namespace orvyn::net {
namespace {

TEST(ClosingServer, ARequestStillSendingWhenTheServerClosesFails) {
  EXPECT_EQ(testing::PostIntoAClosingServer([] {}), testing::ClosingServerOutcome::kFailed);
}

}  // namespace
}  // namespace orvyn::net
