#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "net/http/http_session.h"
#include "patch/client/http_client_updater.h"
#include "platform/core/time_scale.h"
#include "testsupport/wait_until.h"
#include "tools/testserver/test_server.h"

namespace orvyn::patch {
namespace {

std::atomic<int> g_passes{0};

// Stands in for the pause between two passes: one call per pass.
void CountPass(std::uint32_t) {
  ++g_passes;
}

// A download whose server goes silent after the head: the pump has nothing to take until the
// server goes on, and must leave the processor to others meanwhile.
TEST(PumpPacing, AHeldAnswerLeavesThePumpWaitingForItsNextEvent) {
  constexpr std::uint64_t kBodySize = 4u << 20;
  tools::TestServer server;
  ASSERT_TRUE(server.Start());
  tools::TestResponse held;
  held.patternSize = kBodySize;
  held.stallAfter = 0;
  server.SetResponse("/held", held);

  net::HttpSession session;
  ASSERT_TRUE(session.Open({"test", "", ""}));
  HttpClientUpdater pump;
  pump.SetSleeper(CountPass);
  pump.SetSession(&session);
  ASSERT_TRUE(pump.Start(0, 0));

  std::atomic<std::uint64_t> received{0};
  net::HttpRequest* request = session.CreateRequest();
  ASSERT_NE(request, nullptr);
  request->SetOnData([&](net::HttpRequest&, const std::uint8_t*, std::size_t count) {
    received += count;
    return true;
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/held";
  ASSERT_TRUE(request->Open(url.c_str(), "GET"));
  ASSERT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
  ASSERT_TRUE(
      testsupport::WaitUntil([&] { return request->GetState() == net::HTTP_REQUEST_RECEIVING; },
                             std::chrono::seconds(30)));

  // Each of these passes has nothing to take, so each waits out its whole bound; a pump that only
  // yielded between passes would make all of them within a millisecond.
  constexpr int kIdlePasses = 50;
  const int first = g_passes.load();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return g_passes.load() >= first + kIdlePasses; },
                                     std::chrono::seconds(30)));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GE(spent, std::chrono::milliseconds(
                       kIdlePasses * platform::ScaledWaitMs(net::HttpSession::ACTIVE_WAIT_MS) / 2));

  server.ReleaseStalls();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return request->GetState() == net::HTTP_REQUEST_DONE; },
                                     std::chrono::seconds(60)));
  EXPECT_EQ(received.load(), kBodySize);
  pump.Stop();
  session.ReleaseRequest(request);
  session.Close();
  server.Stop();
}

}  // namespace
}  // namespace orvyn::patch
