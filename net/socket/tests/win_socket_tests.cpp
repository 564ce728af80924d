/*
 * Exercises sockets from creation to close: connecting, accepting, sending, timing out and being
 * deleted. Apart from the last test, which swaps in a simulated network and a fake clock, the
 * connection tests run over the loopback address in real time, so those that use a NetManager pump
 * it until the callbacks have set the expected values. The history and time-out tests call the
 * bookkeeping directly with chosen times.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "net/socket/net_manager.h"
#include "net/socket/socket.h"
#include "net/socket/socket_poller.h"
#include "net/socket/win_socket.h"
#include "platform/sockets/net_clock.h"
#include "platform/sockets/simulated_network.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// Pumps the manager until the condition holds, for at most two seconds of real time.
bool PumpUntil(NetManager& manager, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    // Sleeps only when the update handled nothing, so waiting events are drained without delay.
    if (manager.Update() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Binding to port 0 lets the system pick a free port; asking the socket for its name is how the
// tests learn which one.
std::uint16_t LocalPort(Socket& s) {
  Endpoint local;
  EXPECT_EQ(s.GetSockName(local), 0);
  return local.GetPort();
}

TEST(WinSocket, TcpConnectionThroughThePoller) {
  NetManager manager;
  Socket listener(SOCKET_MODE_TCP);
  ASSERT_EQ(listener.Create(), 0);
  std::unique_ptr<Socket> accepted;
  listener.SetAcceptedCallback(
      [&](Socket*, std::unique_ptr<Socket> s) { accepted = std::move(s); });
  ASSERT_EQ(listener.AttachToNetManager(&manager), 0);
  ASSERT_EQ(listener.Listen(kLoopback, 0), 0);
  EXPECT_EQ(listener.GetStatus(), WINSOCKET_LISTENING);

  Socket client(SOCKET_MODE_TCP);
  ASSERT_EQ(client.Create(), 0);
  int connectedStatus = -1;
  client.SetConnectedCallback([&](Socket*, int status) { connectedStatus = status; });
  ASSERT_EQ(client.AttachToNetManager(&manager), 0);
  ASSERT_EQ(client.Connect("127.0.0.1", LocalPort(listener)), 0);
  // The client's connect and the listener's accept are separate events, so the condition waits for
  // both.
  ASSERT_TRUE(PumpUntil(manager, [&] { return connectedStatus == 0 && accepted != nullptr; }));
  EXPECT_EQ(client.GetStatus(), WINSOCKET_OPEN);
  EXPECT_EQ(client.GetConnectStartTime(), 0);
  EXPECT_EQ(accepted->GetStatus(), WINSOCKET_OPEN);
  EXPECT_EQ(accepted->GetWinSocket()->GetParent(), listener.GetWinSocket().get());
  // The connecting socket is reported writable once, then no longer watched for it.
  EXPECT_EQ(manager.GetPoller()->WriteSet().count, 0u);

  std::string received;
  std::vector<int> counts;
  bool acceptedClosed = false;
  accepted->SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
    counts.push_back(n);
    received.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
  });
  // Answering false keeps the front with the test's unique_ptr; true would hand it over for
  // deletion as well.
  accepted->SetClosedCallback([&](Socket*) {
    acceptedClosed = true;
    return false;
  });
  EXPECT_EQ(client.Send("hello", 5), 5);
  EXPECT_EQ(client.GetSendCount(), 1u);
  EXPECT_EQ(client.GetBytesSent(), 5u);
  EXPECT_EQ(client.GetLastSendSize(), 5u);
  ASSERT_TRUE(PumpUntil(manager, [&] { return received == "hello"; }));
  EXPECT_EQ(accepted->GetBytesReceived(), 5u);

  // The peer's end of stream arrives as a count of 0, then the socket closes.
  client.Close();
  EXPECT_EQ(client.GetStatus(), WINSOCKET_CLOSED);
  EXPECT_EQ(client.Send("x", 1), -1);
  ASSERT_TRUE(PumpUntil(manager, [&] { return acceptedClosed; }));
  EXPECT_EQ(counts.back(), 0);
  EXPECT_EQ(accepted->GetStatus(), WINSOCKET_CLOSED);
  EXPECT_TRUE(listener.GetWinSocket()->GetChildren().empty());
}

TEST(WinSocket, RefusedConnectReportsTheWinsockError) {
  NetManager manager;
  // A port that was just free: nothing listens there.
  Socket probe(SOCKET_MODE_TCP);
  ASSERT_EQ(probe.Create(), 0);
  ASSERT_EQ(probe.Bind(kLoopback, 0), 0);
  // Read before Close, because a closed socket has no name to ask for.
  std::uint16_t port = LocalPort(probe);
  probe.Close();

  Socket client(SOCKET_MODE_TCP);
  ASSERT_EQ(client.Create(), 0);
  int error = 0;
  client.SetErrorCallback([&](Socket*, int code) { error = code; });
  ASSERT_EQ(client.AttachToNetManager(&manager), 0);
  int rc = client.Connect("127.0.0.1", port);
  if (rc == 0) {
    ASSERT_TRUE(PumpUntil(manager, [&] { return error != 0; }));
  }
  // Two outcomes are valid. A pending connect returns 0 and later reports WSAECONNREFUSED through
  // CompleteConnect; one refused at once returns -1, and ConnectTo passes -1 to the error
  // callback.
  EXPECT_TRUE(error == platform::WSAECONNREFUSED || (rc == -1 && error == -1)) << error;
  EXPECT_EQ(client.GetStatus(), WINSOCKET_CLOSED);
}

TEST(WinSocket, ListenerClosesItsChildrenAndAClosingChildLeaves) {
  Socket listener(SOCKET_MODE_TCP);
  ASSERT_EQ(listener.Create(), 0);
  ASSERT_EQ(listener.Listen(kLoopback, 0), 0);
  Socket c1(SOCKET_MODE_TCP), c2(SOCKET_MODE_TCP);
  ASSERT_EQ(c1.Create(), 0);
  ASSERT_EQ(c2.Create(), 0);
  ASSERT_EQ(c1.Connect("127.0.0.1", LocalPort(listener)), 0);
  ASSERT_EQ(c2.Connect("127.0.0.1", LocalPort(listener)), 0);
  Socket a1(SOCKET_MODE_TCP), a2(SOCKET_MODE_TCP);
  // No manager is attached, so nothing accepts on its own and Accept is called by hand; a result
  // above 0 is the new handle.
  ASSERT_GT(listener.Accept(a1), 0);
  ASSERT_GT(listener.Accept(a2), 0);
  EXPECT_EQ(a1.GetStatus(), WINSOCKET_OPEN);
  EXPECT_EQ(listener.GetWinSocket()->GetChildren().size(), 2u);
  // Closing a1 takes the children from 2 to 1; closing the listener then closes a2 and clears its
  // parent.
  a1.Close();
  EXPECT_EQ(listener.GetWinSocket()->GetChildren().size(), 1u);
  listener.Close();
  EXPECT_EQ(a2.GetStatus(), WINSOCKET_CLOSED);
  EXPECT_EQ(a2.GetWinSocket()->GetParent(), nullptr);
}

TEST(WinSocket, SendRequiresAnOpenTcpConnection) {
  Socket udp(SOCKET_MODE_UDP);
  ASSERT_EQ(udp.Create(), 0);
  // A UDP socket is in WINSOCKET_UDP_READY rather than WINSOCKET_OPEN, so Send refuses it before
  // anything is counted.
  EXPECT_EQ(udp.Send("x", 1), -1);
  EXPECT_EQ(udp.GetSendCount(), 0u);
  Socket tcp(SOCKET_MODE_TCP);
  ASSERT_EQ(tcp.Create(), 0);
  EXPECT_EQ(tcp.Send("x", 1), -1);
  Endpoint peer;
  EXPECT_EQ(tcp.GetPeerName(peer), platform::WSAENOTCONN);
}

TEST(WinSocket, HistoriesKeepSixtyFourSamplesAndGiveRates) {
  WinSocket s(nullptr);
  // The 65th sample pushes out the oldest, so the history stays at 64 while the counters keep
  // everything: 65 sends of 1000 bytes are 65000.
  for (int i = 0; i < 65; ++i)
    s.RecordSend(100 + i / 16, 1000);
  EXPECT_EQ(s.SendHistorySize(), 64u);
  EXPECT_EQ(s.Transport().m_sendCount, 65u);
  EXPECT_EQ(s.Transport().m_bytesSent, 65000u);

  WinSocket r(nullptr);
  for (int i = 0; i < 64; ++i)
    r.AddSendSample(i == 63 ? 104 : 100, 1000);
  // 64 samples of 1000 bytes make 64000, spread over 104 - 100 = 4 seconds: 16000 per second.
  EXPECT_EQ(r.GetSendRate(), 16000);
  EXPECT_EQ(r.GetReceiveRate(), 0);  // empty history
  for (int i = 0; i < 10; ++i)
    r.AddReceiveSample(500, 4096);
  EXPECT_EQ(r.GetReceiveRate(), 0);  // all samples share one second
  // Counts beyond 32 bits are kept whole.
  r.RecordReceive(10, 5'000'000'000ULL);
  EXPECT_EQ(r.Transport().m_bytesReceived, 5'000'000'000ULL);
}

TEST(TransportBase, ConnectAndIdleTimeouts) {
  Socket owner(SOCKET_MODE_UDP);
  struct Case {
    const char* what;
    std::int64_t connectStart, lastReceive, lastSend, now;
    int idleTimeout;
    bool withOwner;
    bool expected, connectCalled, idleCalled;
  } cases[] = {
      {"connect pending 120 s", 1000, 0, 0, 1120, 1800, true, true, true, false},
      {"connect pending 119 s", 1000, 0, 0, 1119, 1800, true, false, false, false},
      {"idle 1800 s after the later time", 0, 1000, 1100, 2900, 1800, true, true, false, true},
      {"idle 1799 s", 0, 1000, 1100, 2899, 1800, true, false, false, false},
      {"idle check off", 0, 1000, 1100, 99999, -1, true, false, false, false},
      {"never used", 0, 0, 0, 99999, 1800, true, false, false, false},
      {"no owner", 1000, 1000, 0, 99999, 1800, false, false, false, false},
  };
  // Both limits are inclusive: 1120 - 1000 = 120 fires and 119 does not. Idle time counts from the
  // later of send and receive, so 2900 - max(1000, 1100) = 1800 fires. Without an owner nothing
  // fires, however late it is.
  for (const Case& c : cases) {
    TransportBase t;
    bool connectCalled = false, idleCalled = false;
    t.m_connectTimeoutCallback = [&](Socket*, std::int64_t elapsed) {
      connectCalled = true;
      EXPECT_EQ(elapsed, c.now - c.connectStart);
    };
    t.m_idleTimeoutCallback = [&](Socket*) { idleCalled = true; };
    t.m_connectStartTime = c.connectStart;
    t.m_lastReceiveTime = c.lastReceive;
    t.m_lastSendTime = c.lastSend;
    t.m_idleTimeout = c.idleTimeout;
    EXPECT_EQ(t.CheckTimeouts(c.withOwner ? &owner : nullptr, c.now), c.expected) << c.what;
    EXPECT_EQ(connectCalled, c.connectCalled) << c.what;
    EXPECT_EQ(idleCalled, c.idleCalled) << c.what;
  }
}

TEST(WinSocket, PollerClosesAnIdleSocketAndDeletesTheFrontItWasHanded) {
  platform::FakeNetClock clock;
  platform::ScopedNetClock useClock(clock);
  platform::SimulatedNetwork net;
  platform::SetSocketApi(&net);
  {
    NetManager manager;
    auto owned = std::make_unique<Socket>(SOCKET_MODE_UDP);
    ASSERT_EQ(owned->Create(), 0);
    int idleCalls = 0;
    bool closed = false;
    owned->SetIdleTimeoutCallback([&](Socket*) { ++idleCalls; }, 1800);
    owned->SetClosedCallback([&](Socket*) {
      closed = true;
      return true;  // hands the front to the poller
    });
    ASSERT_EQ(owned->AttachToNetManager(&manager), 0);
    ASSERT_EQ(owned->Bind(5000), 0);
    // The closed callback answers true, so the poller will delete this front; the unique_ptr must
    // let go or it would be deleted twice.
    Socket* front = owned.release();
    Endpoint to("127.0.0.1", 5001);
    ASSERT_EQ(front->SendTo("x", 1, to), 1);
    // Advance counts milliseconds while the time-out is in seconds: 1799 seconds after the send is
    // one short, and 1000 ms more reaches 1800.
    clock.Advance(1799 * 1000);
    manager.Update();
    EXPECT_EQ(idleCalls, 0);
    clock.Advance(1000);
    manager.Update();
    EXPECT_EQ(idleCalls, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(manager.GetPoller()->EntryCount(), 0u);
  }
  // Reset only after the inner scope has destroyed the manager, so that everything in it ran on
  // the simulated network.
  platform::SetSocketApi(nullptr);
}

}  // namespace
}  // namespace orvyn::net
