#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/http/http_session.h"
#include "patch/client/http_client_updater.h"
#include "platform/core/time_scale.h"
#include "testsupport/wait_until.h"
#include "tools/testserver/test_server.h"

namespace orvyn::patch {
namespace {

using namespace std::chrono_literals;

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

// Stops the pump on another thread and answers whether that ended within the bound. A pump that
// missed the stop is woken every other way, so a test fails rather than hangs.
bool StopWithinBound(HttpClientUpdater& pump, net::HttpSession& session) {
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    pump.Stop();
    stopped = true;
  });
  const bool ended = testsupport::WaitUntil([&] { return stopped.load(); }, 30s);
  if (!ended) {
    session.NoteEventQueued();
    pump.SetSession(&session);
  }
  stopper.join();
  return ended;
}

// Each idle pass rests the whole idle pause in one wait: ten of them take about a second, where a
// pump that woke every few milliseconds to look for a stop would have made a hundred. A pump that
// has no session meanwhile waits for one, and does not wake at all.
TEST(PumpPacing, AnIdlePumpWakesOncePerIdlePauseAndOneWithoutASessionNotAtAll) {
  net::HttpSession session;
  ASSERT_TRUE(session.Open({"test", "", ""}));
  HttpClientUpdater idle;
  idle.SetSession(&session);
  HttpClientUpdater waiting;
  ASSERT_TRUE(idle.Start(0, 0));
  ASSERT_TRUE(waiting.Start(0, 0));
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return idle.GetWaitCount() >= 1 && waiting.GetWaitCount() >= 1; }, 30s));

  constexpr std::uint64_t kRests = 10;
  const std::uint64_t firstRest = idle.GetWaitCount();
  const std::uint64_t waits = waiting.GetWaitCount();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      testsupport::WaitUntil([&] { return idle.GetWaitCount() >= firstRest + kRests; }, 60s));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GE(spent, std::chrono::milliseconds(
                       kRests * platform::ScaledWaitMs(net::HttpSession::IDLE_PAUSE_MS) / 2));
  EXPECT_EQ(waiting.GetWaitCount(), waits);
  StopWithinBound(waiting, session);
  StopWithinBound(idle, session);
}

// An idle pause far longer than any test: only a wake can end such a rest.
constexpr std::uint32_t kLongRest = 10 * 60 * 1000;

// A pump resting with the long idle pause, or waiting for a session; its passes are counted.
struct RestingPump {
  tools::TestServer& server;
  net::HttpSession& session;
  HttpClientUpdater& pump;
};

bool StopIt(RestingPump& rig) {
  return StopWithinBound(rig.pump, rig.session);
}

bool QueueAnEvent(RestingPump& rig) {
  const int passes = g_passes.load();
  rig.session.NoteEventQueued();
  return testsupport::WaitUntil([&] { return g_passes.load() > passes; }, 30s);
}

bool SendARequest(RestingPump& rig) {
  net::HttpRequest* request = rig.session.CreateRequest();
  if (request == nullptr)
    return false;
  const std::string url = rig.server.BaseUrl() + "/small";
  const bool done =
      request->Open(url.c_str(), "GET") && request->Send(nullptr, nullptr, 0, 0, true) &&
      testsupport::WaitUntil([&] { return request->GetState() == net::HTTP_REQUEST_DONE; }, 30s);
  rig.session.ReleaseRequest(request);
  return done;
}

bool GiveASession(RestingPump& rig) {
  rig.pump.SetSession(&rig.session);
  return testsupport::WaitUntil([&] { return rig.pump.GetStepInterval() == kLongRest; }, 30s);
}

TEST(PumpPacing, AStopAnEventOrASessionEndsTheRestAtOnce) {
  struct Case {
    const char* name;
    bool withSession;
    bool (*wake)(RestingPump&);  // true once the pump has moved on
  };
  const Case cases[] = {
      {"stop while idle", true, StopIt},
      {"stop without a session", false, StopIt},
      {"event queued while idle", true, QueueAnEvent},
      {"request sent while idle", true, SendARequest},
      {"session given", false, GiveASession},
  };
  tools::TestServer server;
  ASSERT_TRUE(server.Start());
  tools::TestResponse small;
  small.body = "small";
  server.SetResponse("/small", small);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::HttpSession session;
    ASSERT_TRUE(session.Open({"test", "", ""}));
    session.SetIdlePause(kLongRest);
    HttpClientUpdater pump;
    pump.SetSleeper(CountPass);
    if (c.withSession)
      pump.SetSession(&session);
    ASSERT_TRUE(pump.Start(0, 0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pump.GetWaitCount() >= 1; }, 30s));
    RestingPump rig{server, session, pump};
    EXPECT_TRUE(c.wake(rig));
    StopWithinBound(pump, session);
  }
  server.Stop();
}

}  // namespace
}  // namespace orvyn::patch
