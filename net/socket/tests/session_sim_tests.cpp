/*
 * Runs whole sessions between a listener, its accepted server and a client on a simulated network
 * and clock. Connect brings a pair up and then clears the sent log, so what From returns
 * afterwards is traffic the test itself caused. Tests then send, drop or delay datagrams, pump the
 * manager and check statuses, received data and segment ticks. In the statuses used here 3 is
 * connecting, 4 connected and 7 ended.
 */
#include <random>
#include <string>

#include "net/socket/reliable_session.h"
#include "net/socket/session_registry.h"
#include "net/socket/session_segment.h"
#include "net/socket/tests/sim_sockets.h"

namespace orvyn::net {
namespace {

constexpr std::uint16_t kSimServerPort = 7100;

class SessionSim : public testing::SimulatedPair {
 protected:
  void StartListener() {
    ASSERT_NO_FATAL_FAILURE(ListenForServer(SOCKET_MODE_SESSION, kSimServerPort));
  }
  // A delivery of 0 bytes marks the end of the client's stream. Closing in answer lets the server
  // side end too, which the close test waits for.
  void ServerReceived(int n) override {
    if (n == 0 && m_serverClosesOnEnd)
      m_server->Close();
  }
  // Leaves both sides connected and the log empty. The offer has to be in place before the client
  // connects, because the SYN carries these parameters to the server.
  void Connect(const SessionParameters* offer = nullptr) {
    StartListener();
    ASSERT_NO_FATAL_FAILURE(CreateClient(SOCKET_MODE_SESSION));
    if (offer != nullptr)
      m_client->GetSession()->Parameters() = *offer;
    ASSERT_EQ(m_client->AttachToNetManager(), 0);
    ASSERT_EQ(m_client->Connect(Endpoint("127.0.0.1", kSimServerPort)), 0);
    // m_connectedStatus starts at -1, so 0 proves that the client's callback ran. Both ends are
    // checked because they need not get there on the same tick.
    ASSERT_TRUE(RunUntil(
        [&] { return m_server && m_server->GetStatus() == 4 && m_connectedStatus == 0; }, 50));
    // Ten more pumps give the tail of the handshake time to go out before the log is cleared;
    // otherwise it could be counted as test traffic.
    Run(10);
    m_net.ClearSentLog();
  }
  std::uint16_t ClientPort() {
    Endpoint local;
    m_client->GetSockName(local);
    return local.GetPort();
  }
  struct Seg {
    std::uint32_t tick;
    std::vector<std::uint8_t> bytes;
  };
  // Picks logged datagrams by sending port and segment kind. The tick is the delivery time, not
  // the moment of sending, so timing checks on it need a little slack.
  std::vector<Seg> From(std::uint16_t port, SessionSegmentKind kind) {
    std::vector<Seg> out;
    for (const auto& d : m_net.SentLog()) {
      if (d.from.PortHostOrder() == port &&
          ClassifySegment(d.bytes.data(), d.bytes.size()) == kind) {
        out.push_back({d.deliverAtMs, d.bytes});
      }
    }
    return out;
  }
  ReliableSession& ClientSession() { return *m_client->GetSession(); }

  bool m_serverClosesOnEnd = true;
};

TEST_F(SessionSim, DataBothWaysThenResetClose) {
  Connect();
  EXPECT_EQ(m_listener->GetSession()->ChildCount(), 1u);
  EXPECT_EQ(m_client->Send("hello", 5), 5);
  EXPECT_EQ(m_server->Send("world!", 6), 6);
  Run(5);
  EXPECT_EQ(m_serverData, "hello");
  EXPECT_EQ(m_clientData, "world!");
  Endpoint peer;
  EXPECT_EQ(m_server->GetPeerName(peer), 0);
  EXPECT_EQ(peer.GetPort(), ClientPort());

  std::uint32_t start = Now();
  EXPECT_EQ(m_client->Close(), 0);
  // The first Close has already started the ending, so a second one is refused.
  EXPECT_EQ(m_client->Close(), -1);
  ASSERT_TRUE(RunUntil([&] { return m_client->GetStatus() == 7; }, 5000));
  EXPECT_LT(Now() - start, 10u);  // ends as soon as the RST is acknowledged
  ASSERT_TRUE(RunUntil([&] { return m_server->GetStatus() == 7; }, 5000));
  EXPECT_EQ(m_serverChunks.back(), 0);  // end of stream before the close
  // The listener counts the sessions it accepted, and an ended one must drop out of that count.
  EXPECT_EQ(m_listener->GetSession()->ChildCount(), 0u);
  EXPECT_EQ(m_client->Send("x", 1), -1);
}

TEST_F(SessionSim, UnacknowledgedResetEndsAfterTwiceTheNullTimeout) {
  Connect();
  // The filter's result is the number of copies delivered: 0 drops the datagram and 1 passes it.
  // Only the server's datagrams are dropped, so the RST arrives but its acknowledgement never
  // does.
  m_net.SetFilter(
      [&](platform::SimDatagram& d) { return d.from.PortHostOrder() == kSimServerPort ? 0 : 1; });
  std::uint32_t start = Now();
  m_client->Close();
  EXPECT_EQ(ClientSession().GetState(), SESSION_CLOSING);
  ASSERT_TRUE(RunUntil([&] { return m_client->GetStatus() == 7; }, 6000));
  // The null timeout is 2000 ms by default, so the client gives up after 2 * 2000 = 4000 ms.
  EXPECT_NEAR(static_cast<double>(Now() - start), 4000.0, 5.0);
}

TEST_F(SessionSim, NegotiatedParametersComeFromTheConnectingSide) {
  SessionParameters offer;
  offer.maxSegmentSize = 500;
  offer.retransmissionTimeout = 250;
  offer.maxOutstanding = 7;
  Connect(&offer);
  const SessionParameters& p = m_server->GetSession()->Parameters();
  EXPECT_EQ(p.maxSegmentSize, 500);
  EXPECT_EQ(p.retransmissionTimeout, 250);
  EXPECT_EQ(p.maxOutstanding, 7);
  // The local receive limit is not part of the offer, so the server keeps its own.
  EXPECT_EQ(p.localReceiveLimit, 32);
  std::string data(1000, 'm');
  m_server->Send(data.data(), data.size());
  std::vector<std::size_t> sizes;
  // The log is read without a pump in between, so the three segments must have gone out inside
  // Send. With a maximum of 500, 494 bytes are left after the header: 494 + 494 + 12 = 1000.
  for (auto& s : From(kSimServerPort, SEGMENT_DATA))
    sizes.push_back(s.bytes.size() - 6);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{494, 494, 12}));
}

TEST_F(SessionSim, SendCutsIntoSegmentsOfMssMinusSix) {
  Connect();
  std::string data(3000, 's');
  EXPECT_EQ(m_client->Send(data.data(), data.size()), 3000);
  Run(5);
  std::vector<std::size_t> sizes;
  for (auto& s : From(ClientPort(), SEGMENT_DATA))
    sizes.push_back(s.bytes.size() - 6);
  // 1024 - 6 = 1018 payload bytes fit in a segment, and 3000 - 2 * 1018 = 964 remain for the last.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1018, 1018, 964}));
  EXPECT_EQ(m_serverData, data);
}

TEST_F(SessionSim, CumulativeAcknowledgementRule) {
  Connect();
  // Three segments are not enough to force an acknowledgement, so the server holds it back until
  // the 300 ms timer runs out.
  for (int i = 0; i < 3; ++i)
    m_client->Send("abc", 3);
  std::uint32_t sent = Now();
  Run(400);
  auto acks = From(kSimServerPort, SEGMENT_ACK);
  ASSERT_FALSE(acks.empty());
  EXPECT_GE(acks[0].tick - sent, 300u);
  EXPECT_LE(acks[0].tick - sent, 302u);
  m_net.ClearSentLog();
  for (int i = 0; i < 4; ++i)
    m_client->Send("abc", 3);
  Run(6);  // one datagram is read per socket and pump
  acks = From(kSimServerPort, SEGMENT_ACK);
  ASSERT_EQ(acks.size(), 1u);  // the fourth segment is acknowledged at once
  // Byte 3 is the acknowledgement number. It matches the client's send sequence, so this single
  // segment covers the whole burst.
  EXPECT_EQ(acks[0].bytes[3], ClientSession().GetSendSequence());
}

TEST_F(SessionSim, NullSegmentsKeepAQuietSessionAlive) {
  Connect();
  Run(10000);
  auto nuls = From(ClientPort(), SEGMENT_NUL);
  // Ten seconds hold about five intervals of 2000 ms; four is the least accepted, to allow for
  // where the first one falls.
  ASSERT_GE(nuls.size(), 4u);
  for (std::size_t i = 1; i < nuls.size(); ++i) {
    EXPECT_GE(nuls[i].tick - nuls[i - 1].tick, 2000u);
    EXPECT_LE(nuls[i].tick - nuls[i - 1].tick, 2005u);
  }
  EXPECT_EQ(m_client->GetStatus(), 4);
  EXPECT_EQ(m_server->GetStatus(), 4);
}

TEST_F(SessionSim, SilentPeerBreaksTheSessionAfterTwelveSeconds) {
  Connect();
  bool closed = false;
  m_client->SetClosedCallback([&](Socket*) {
    closed = true;
    return false;
  });
  // The client's own segments still get through, but it hears nothing back, which is what ends the
  // session.
  m_net.SetFilter(
      [&](platform::SimDatagram& d) { return d.from.PortHostOrder() == kSimServerPort ? 0 : 1; });
  std::uint32_t start = Now();
  ASSERT_TRUE(RunUntil([&] { return m_client->GetStatus() == 7; }, 15000));
  EXPECT_TRUE(closed);
  EXPECT_GE(Now() - start, 11900u);
  EXPECT_LE(Now() - start, 12100u);
}

TEST_F(SessionSim, ConnectToASilentPortTimesOut) {
  Socket client(SOCKET_MODE_SESSION);
  ASSERT_EQ(client.Create(), 0);
  std::int64_t reported = 0;
  client.SetConnectTimeoutCallback([&](Socket*, std::int64_t s) { reported = s; }, 120);
  client.AttachToNetManager();
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", 7199)), 0);
  EXPECT_EQ(client.GetStatus(), 3);
  // The limit is given in seconds. After 119 steps of one second the client must still be
  // connecting, and the next step reaches 120 and ends it.
  for (int i = 0; i < 119; ++i) {
    m_clock.Advance(1000);
    NetManager::Instance()->Update();
  }
  EXPECT_EQ(client.GetStatus(), 3);
  m_clock.Advance(1000);
  NetManager::Instance()->Update();
  EXPECT_EQ(client.GetStatus(), 7);
  EXPECT_EQ(reported, 120);
}

TEST_F(SessionSim, BlockingReceiveKeepsLeftoversAndEndsWithTheStream) {
  StartListener();
  // This client is never attached to the manager and has no data callback, so Receive is what
  // hands over the bytes.
  Socket client(SOCKET_MODE_SESSION);
  ASSERT_EQ(client.Create(), 0);
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", kSimServerPort)), 0);
  ASSERT_TRUE(RunUntil([&] { return m_server != nullptr; }, 50));
  std::string data(300, 'r');
  // Values repeat only every 256 bytes, so a read resuming at the wrong offset, such as 0 instead
  // of 100, fails the comparison.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i);
  m_server->Send(data.data(), data.size());
  char buf[500];
  ASSERT_EQ(client.Receive(buf, 100), 100);
  EXPECT_EQ(std::string(buf, 100), data.substr(0, 100));
  // Receive returns the 200 bytes left from the first read and does not wait to fill all 500.
  ASSERT_EQ(client.Receive(buf, 500), 200);
  EXPECT_EQ(std::string(buf, 200), data.substr(100));
  m_server->Close();
  EXPECT_EQ(client.Receive(buf, 500), 0);
  EXPECT_EQ(client.Receive(buf, 500), 0);
}

TEST_F(SessionSim, BlockingListenerAcceptsFromItsQueue) {
  // With no accepted callback and no manager attached, the new session waits in the listener's
  // queue until Accept moves it into the given socket.
  Socket listener(SOCKET_MODE_SESSION);
  ASSERT_EQ(listener.Create(), 0);
  ASSERT_EQ(listener.Listen(kSimServerPort), 0);
  Socket client(SOCKET_MODE_SESSION);
  ASSERT_EQ(client.Create(), 0);
  client.AttachToNetManager();
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", kSimServerPort)), 0);
  Socket accepted(SOCKET_MODE_SESSION);
  ASSERT_EQ(listener.Accept(accepted), 0);
  EXPECT_EQ(accepted.GetStatus(), 4);
  EXPECT_EQ(listener.GetSession()->AcceptQueueCount(), 0u);
  listener.Close();
  Socket another(SOCKET_MODE_SESSION);
  EXPECT_EQ(listener.Accept(another), -1);
}

TEST_F(SessionSim, RegistryTakesEachSessionOnce) {
  SessionRegistry registry(nullptr);
  Socket s(SOCKET_MODE_SESSION);
  ASSERT_EQ(s.Create(), 0);
  EXPECT_EQ(registry.AddSession(s.GetSession().get()), 0);
  EXPECT_EQ(registry.AddSession(s.GetSession().get()), -1);
  // The registry is given raw pointers, and s is destroyed before registry, so the session is
  // taken out while it is still alive.
  EXPECT_EQ(registry.RemoveSession(s.GetSession().get()), 0);
  EXPECT_EQ(registry.RemoveSession(s.GetSession().get()), -1);
}

}  // namespace
}  // namespace orvyn::net

namespace orvyn::net {
namespace {

// Both sides queue far more than the window at once, so segments wait long in the send queue
// while the peer's numbers move round the circle; with losses on the way.
TEST_F(SessionSim, LongQueuedTransfersBothWaysSurviveLossReorderingAndWrap) {
  SessionParameters offer;
  // Each segment carries 1394 bytes, so 300000 bytes make 216 segments per direction against a
  // window of 24.
  offer.maxSegmentSize = 1400;
  offer.maxOutstanding = 24;
  offer.retransmissionTimeout = 100;
  offer.cumulativeAckTimeout = 20;
  Connect(&offer);
  // The fixed seed repeats the same losses on each run. It starts after Connect, so the handshake
  // is not disturbed.
  std::mt19937 rng(5);
  // Of 1000 draws, 0 to 19 drop the datagram, 20 to 39 deliver it twice, and 40 to 89 delay it by
  // 1 to 20 ms, which lets later ones overtake it.
  m_net.SetFilter([&](platform::SimDatagram& d) {
    int r = static_cast<int>(rng() % 1000);
    if (r < 90 && r >= 40)
      d.deliverAtMs += 1 + rng() % 20;
    return r < 20 ? 0 : r < 40 ? 2 : 1;
  });
  std::string data(300000, 'a');
  // i * 7 alone would repeat every 256 bytes; adding i / 1000 shifts the pattern, so swapped or
  // repeated segments show.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7 + i / 1000);
  m_client->Send(data.data(), data.size());
  m_server->Send(data.data(), data.size());
  ASSERT_TRUE(RunUntil(
      [&] { return m_serverData.size() >= data.size() && m_clientData.size() >= data.size(); },
      60000))
      << m_serverData.size() << " " << m_clientData.size();
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 300000-byte strings.
  EXPECT_TRUE(m_serverData == data);
  EXPECT_TRUE(m_clientData == data);
}

}  // namespace
}  // namespace orvyn::net
