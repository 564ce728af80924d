// A server that closes the connection while a request is still sending its body must fail the
// request, never end the process. Runs in a child process whose SIGPIPE starts at the default.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "net/http/http_session.h"
#include "platform/http/default_http_backend.h"
#include "tools/testserver/test_server.h"

namespace orvyn::net {
namespace {

using namespace std::chrono_literals;

// Sends a body far larger than the test server takes, so it closes after the head while the body
// is still going out; the exit code tells the parent what happened.
int PostIntoAClosingServer() {
  tools::TestServerOptions options;
  options.tls = true;
  options.closeOnTooLargeBody = true;
  tools::TestServer server(options);
  server.SetDefaultResponse(tools::TestResponse{});
  if (!server.Start())
    return 2;
  // The server's own start may have ignored the signal; only the HTTP layer's start counts here.
  ::signal(SIGPIPE, SIG_DFL);
  HttpSession session(platform::CreateDefaultHttpBackend({5000, 1}));
  if (!session.Open({"orvyn-test-agent", "", tools::TestCaCertificate()}))
    return 3;
  HttpRequest* request = session.CreateRequest();
  constexpr std::uint64_t kBody = std::uint64_t{512} << 20;
  request->SetProvideBody([](HttpRequest&, std::uint8_t* buffer, std::size_t size,
                             std::uint64_t remaining, std::size_t& produced) {
    produced = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining));
    std::fill(buffer, buffer + produced, std::uint8_t{'p'});
    return true;
  });
  if (!request->Open((server.BaseUrl() + "/upload").c_str(), "POST") ||
      !request->Send(nullptr, nullptr, 0, kBody, true)) {
    return 4;
  }
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (request->IsInProgress() && std::chrono::steady_clock::now() < deadline) {
    if (!session.Pump())
      std::this_thread::sleep_for(1ms);
  }
  bool success = true;
  const bool ended = !request->IsInProgress() && request->GetResult(success);
  session.ReleaseRequest(request);
  session.Close();
  server.Stop();
  if (!ended || success)
    return 5;
  // libcurl leaves signals to the program (CURLOPT_NOSIGNAL): with the HTTP layer started, any
  // write of this process to a peer that has gone fails instead of ending it.
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
    return 6;
  ::close(pair[1]);
  const bool refused = ::write(pair[0], "x", 1) < 0;
  ::close(pair[0]);
  return refused ? 0 : 7;
}

TEST(ClosedServer, ARequestStillSendingWhenTheServerClosesFailsAndTheProcessGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(PostIntoAClosingServer()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvyn::net
