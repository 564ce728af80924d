// One thread creates, sends and releases requests while another pumps the session, over the
// platform's HTTP backend against the loopback server: the run ThreadSanitizer checks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/http/http_session.h"
#include "platform/http/default_http_backend.h"
#include "tools/testserver/test_server.h"

namespace orvyn::net {
namespace {

using namespace std::chrono_literals;

TEST(HttpSessionThreads, CreatePumpAndReleaseFromTwoThreads) {
  tools::TestServer server;
  ASSERT_TRUE(server.Start());
  tools::TestResponse body;
  body.patternSize = 200000;
  server.SetResponse("/data", body);

  HttpSession session(platform::CreateDefaultHttpBackend({5000, 5}));
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  std::atomic<bool> stop{false};
  std::thread pumper([&] {
    while (!stop) {
      session.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(session.GetPumpPause() / 10 + 1));
    }
  });

  const auto deadline = std::chrono::steady_clock::now() + 60s;
  int completed = 0;
  for (int round = 0; round < 8; ++round) {
    HttpRequest* requests[3] = {};
    std::atomic<std::uint64_t> totals[3] = {};
    for (int i = 0; i < 3; ++i) {
      requests[i] = session.CreateRequest();
      ASSERT_NE(requests[i], nullptr);
      requests[i]->SetOnComplete([&totals, i](HttpRequest&, std::uint64_t total) {
        totals[i] = total;
        return true;
      });
      ASSERT_TRUE(requests[i]->Open((server.BaseUrl() + "/data").c_str(), "GET"));
      ASSERT_TRUE(requests[i]->Send(nullptr, nullptr, 0, 0, true));
    }
    // Release one while it runs; the other two run to the end first.
    session.ReleaseRequest(requests[2]);
    for (int i = 0; i < 2; ++i) {
      while (requests[i]->IsInProgress() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      bool success = false;
      ASSERT_TRUE(requests[i]->GetResult(success));
      EXPECT_TRUE(success);
      EXPECT_EQ(totals[i].load(), 200000u);
      completed += success ? 1 : 0;
      session.ReleaseRequest(requests[i]);
    }
  }
  stop = true;
  pumper.join();
  session.Close();
  EXPECT_EQ(completed, 16);
}

}  // namespace
}  // namespace orvyn::net
