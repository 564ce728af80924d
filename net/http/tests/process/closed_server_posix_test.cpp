// A server that closes the connection while a request is still sending its body must fail the
// request, never end the process. Runs in a child process whose SIGPIPE starts at the default.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "net/http/tests/process/closing_server.h"

namespace orvyn::net {
namespace {

// The exit code tells the parent what happened.
int PostIntoAClosingServer() {
  // The server's own start may have ignored the signal; only the HTTP layer's start counts here.
  const auto outcome = testing::PostIntoAClosingServer([] { ::signal(SIGPIPE, SIG_DFL); });
  if (outcome != testing::ClosingServerOutcome::kFailed)
    return 2 + static_cast<int>(outcome);
  // libcurl leaves signals to the program (CURLOPT_NOSIGNAL): with the HTTP layer started, any
  // write of this process to a peer that has gone fails instead of ending it.
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
    return 10;
  ::close(pair[1]);
  const bool refused = ::write(pair[0], "x", 1) < 0;
  ::close(pair[0]);
  return refused ? 0 : 11;
}

TEST(ClosedServer, ARequestStillSendingWhenTheServerClosesFailsAndTheProcessGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(PostIntoAClosingServer()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvyn::net
