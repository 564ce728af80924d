// A reader that lags behind the network, over the platform's HTTP backend against the loopback
// test server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "net/http/http_session.h"
#include "platform/http/default_http_backend.h"
#include "tools/testserver/test_server.h"

namespace orvyn::net {
namespace {

using namespace std::chrono_literals;

// The backend pauses the transfer instead of piling up the body, so what it holds stays near the
// receive buffer however large the body is, and every byte still arrives once, in order.
TEST(SlowReader, KeepsTheHeldBodyBounded) {
  constexpr std::uint64_t kSize = 24u << 20;
  tools::TestServer server;
  tools::TestResponse large;
  large.patternSize = kSize;
  server.SetResponse("/slow", large);
  ASSERT_TRUE(server.Start());
  auto backend = platform::CreateDefaultHttpBackend({5000, 5});
  HttpSession session{backend};
  ASSERT_TRUE(session.Open({"orvyn-test-agent", "", ""}));

  HttpRequest* request = session.CreateRequest();
  std::string body;
  std::size_t largestRead = 0;
  request->SetOnData([&](HttpRequest&, const std::uint8_t* data, std::size_t count) {
    body.append(reinterpret_cast<const char*>(data), count);
    largestRead = std::max(largestRead, count);
    std::this_thread::sleep_for(3ms);
    return true;
  });
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/slow").c_str(), "GET"));
  ASSERT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
  // The lagging reader makes the transfer long, and longer still on a loaded machine: the wait
  // gives up only once nothing has arrived for a long while.
  std::size_t arrived = 0;
  auto lastArrival = std::chrono::steady_clock::now();
  while (request->IsInProgress()) {
    const auto now = std::chrono::steady_clock::now();
    if (body.size() != arrived) {
      arrived = body.size();
      lastArrival = now;
    } else if (now - lastArrival > 60s) {
      break;
    }
    if (!session.Pump())
      std::this_thread::sleep_for(1ms);
  }
  ASSERT_FALSE(request->IsInProgress());
  bool success = false;
  EXPECT_TRUE(request->GetResult(success));
  EXPECT_TRUE(success);
  session.ReleaseRequest(request);
  session.Close();
  server.Stop();

  ASSERT_EQ(body.size(), kSize);
  EXPECT_TRUE(body == tools::TestServer::PatternBody(kSize));
  EXPECT_LE(largestRead, HttpRequest::RECEIVE_BUFFER_SIZE);
  const std::size_t held = platform::GetHeldBodyPeak(*backend);
  EXPECT_GT(held, 0u);
  EXPECT_LE(held, HttpRequest::RECEIVE_BUFFER_SIZE + (256u << 10));
  // A backend that reads ahead of its reader (libcurl) held more than one read's worth, so the
  // reader did lag behind and took large pieces; one that reads only when asked (WinHTTP) holds
  // no more than the piece asked for, and the network waits for the reader by itself.
  if (held > largestRead) {
    EXPECT_GE(largestRead, HttpRequest::RECEIVE_BUFFER_SIZE / 2);
  }
}

}  // namespace
}  // namespace orvyn::net
