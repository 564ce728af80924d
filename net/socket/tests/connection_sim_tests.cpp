/*
 * Drives reliable-UDP sockets over a simulated network and a fake clock, so that time-outs of many
 * seconds can be checked to within a few milliseconds. Most tests call Connect for an established
 * pair, install a filter that loses, repeats or delays datagrams, advance time with Run or
 * RunUntil, and then check states, received bytes and the log of sent packets. A filter returns
 * how many copies get through: 0 loses the datagram, 1 delivers it, 2 duplicates it. Sockets
 * attached to the manager work without blocking, while unattached ones wait inside the call.
 */
#include <random>
#include <string>

#include "net/socket/reliable_udp_port.h"
#include "net/socket/tests/sim_sockets.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {
namespace {

constexpr std::uint16_t kServerPort = 7000;

// Adds the connected starting point and a view of the packet log to the simulated pair. Connect
// must run before ClientPort, which needs the client's connection and its port.
class ConnectionSim : public testing::SimulatedPair {
 protected:
  // A non-blocking listener on kServerPort and a client connected to it.
  void Connect() {
    ASSERT_NO_FATAL_FAILURE(ListenForServer(SOCKET_MODE_RELIABLE_UDP, kServerPort));
    ASSERT_NO_FATAL_FAILURE(CreateClient(SOCKET_MODE_RELIABLE_UDP));
    m_client->SetErrorCallback([this](Socket*, int code) { m_clientError = code; });
    // Attaching comes before Connect: it is what makes Connect return in progress instead of
    // waiting for the handshake.
    ASSERT_EQ(m_client->AttachToNetManager(), 0);
    ASSERT_EQ(m_client->Connect(Endpoint("127.0.0.1", kServerPort)), RUDP_CONNECT_IN_PROGRESS);
    ASSERT_TRUE(RunUntil(
        [&] { return m_server && m_client->GetStatus() == 4 && m_connectedStatus == 0; }, 50));
    Run(150);  // let the handshake's acknowledgements settle
    // Tests count packets from here on, so the handshake must not be in the log.
    m_net.ClearSentLog();
  }
  std::uint16_t ClientPort() { return m_client->GetConnection()->GetPort()->GetLocalPort(); }
  std::vector<testing::SimulatedNet::SentPacket> From(std::uint16_t port, int type) {
    // The log order is kept, so index 0 is the earliest packet of that type sent from the port.
    std::vector<SentPacket> out;
    for (auto& s : SentPackets()) {
      if (s.fromPort == port && s.packet->type == type)
        out.push_back(s);
    }
    return out;
  }

  int m_clientError = 0;
};

TEST_F(ConnectionSim, DataBothWaysAndAnOrderlyClose) {
  Connect();
  EXPECT_EQ(m_client->Send("hello", 5), 5);
  EXPECT_EQ(m_server->Send("world!", 6), 6);
  Run(5);
  EXPECT_EQ(m_serverData, "hello");
  EXPECT_EQ(m_clientData, "world!");
  Endpoint peer;
  EXPECT_EQ(m_server->GetPeerName(peer), 0);
  EXPECT_EQ(peer.GetPort(), ClientPort());
  EXPECT_EQ(peer.ConnectionId(), m_client->GetConnection()->GetConnectionId());

  EXPECT_EQ(m_client->Close(), 0);
  EXPECT_EQ(m_client->Close(), -1);
  // Longer than the 200 ms the closing side spends in TIME_WAIT, so the traces below include
  // CLOSED.
  Run(300);
  EXPECT_EQ(m_serverChunks.back(), 0);  // end of stream reported
  // The side that closes first passes through both FIN_WAIT states and TIME_WAIT; the other goes
  // through CLOSE_WAIT and LAST_ACK and does not linger.
  EXPECT_EQ(TraceOf(*m_client),
            (std::vector<int>{STATE_CREATE, STATE_CONNECTING, STATE_ESTABLISHED, STATE_FIN_WAIT_1,
                              STATE_FIN_WAIT_2, STATE_TIME_WAIT, STATE_CLOSED}));
  EXPECT_EQ(TraceOf(*m_server), (std::vector<int>{STATE_CREATE, STATE_ESTABLISHED, STATE_CLOSE_WAIT,
                                                  STATE_LAST_ACK, STATE_CLOSED}));
  EXPECT_EQ(m_client->GetStatus(), 7);
  EXPECT_FALSE(
      NetManager::Instance()->GetReliableUdpManager()->Contains(m_client->GetConnection().get()));
  // The client's own port goes with its front; the listener's stays.
  m_client.reset();
  m_server.reset();
  EXPECT_EQ(NetManager::Instance()->GetReliableUdpManager()->PortCount(), 1u);
}

TEST_F(ConnectionSim, TimeWaitLingersTwoHundredMilliseconds) {
  Connect();
  m_client->Close();
  ASSERT_TRUE(
      RunUntil([&] { return m_client->GetConnection()->GetState() == STATE_TIME_WAIT; }, 50));
  std::uint32_t entered = Now();
  ASSERT_TRUE(RunUntil([&] { return m_client->GetConnection()->GetState() == STATE_CLOSED; }, 400));
  EXPECT_GE(Now() - entered, 200u);
  // The 3 ms above the linger time are slack for the steps in which the clock moves and the state
  // is looked at.
  EXPECT_LE(Now() - entered, 203u);
}

TEST_F(ConnectionSim, SilentPeerFailsAfterTenSynRetries) {
  Socket client(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(client.Create(), 0);
  int error = 0;
  client.SetErrorCallback([&](Socket*, int code) { error = code; });
  client.AttachToNetManager();
  std::uint32_t start = Now();
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", 7999)), RUDP_CONNECT_IN_PROGRESS);
  ASSERT_TRUE(RunUntil([&] { return client.GetConnection()->GetState() == STATE_ERROR; }, 7000));
  EXPECT_EQ(error, ERR_RUDP_RETRANSMISSION_LIMIT);
  EXPECT_EQ(client.GetConnection()->GetLastError(), ERR_RUDP_RETRANSMISSION_LIMIT);
  std::vector<std::uint32_t> synTicks;
  for (auto& s : SentPackets()) {
    if (s.packet->type == PACKET_SYN)
      synTicks.push_back(s.tick);
  }
  // The first SYN plus ten retries. Each gap is just over 500 ms because a retry goes out only
  // after the full interval has passed.
  ASSERT_EQ(synTicks.size(), 11u);
  for (std::size_t i = 1; i < synTicks.size(); ++i) {
    EXPECT_GT(synTicks[i] - synTicks[i - 1], 500u);
    EXPECT_LE(synTicks[i] - synTicks[i - 1], 502u);
  }
  // Eleven waits of about 501 ms make 5511: ten between the SYNs and one more after the last,
  // before the connection gives up.
  EXPECT_NEAR(static_cast<double>(Now() - start), 5511.0, 15.0);
}

TEST_F(ConnectionSim, BlockingConnectToASilentPeerReturnsMinusOne) {
  Socket client(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(client.Create(), 0);
  // The client was not attached to the manager, so Connect waits through all retries and reports
  // the failure itself.
  EXPECT_EQ(client.Connect(Endpoint("127.0.0.1", 7999)), -1);
  EXPECT_EQ(client.GetConnection()->GetState(), STATE_ERROR);
}

TEST_F(ConnectionSim, RetransmissionTimeoutDoublesUpToItsCapThenGivesUp) {
  Connect();
  std::uint16_t clientPort = ClientPort();
  // Loses everything the client sends, so no acknowledgement can come back and each retry runs
  // into its time-out.
  m_net.SetFilter(
      [&](platform::SimDatagram& d) { return d.from.PortHostOrder() == clientPort ? 0 : 1; });
  m_client->Send("x", 1);
  ASSERT_TRUE(
      RunUntil([&] { return m_client->GetConnection()->GetState() == STATE_ERROR; }, 60000));
  EXPECT_EQ(m_clientError, ERR_RUDP_RETRANSMISSION_LIMIT);
  auto sends = From(clientPort, PACKET_DATA);
  ASSERT_EQ(sends.size(), static_cast<std::size_t>(1 + RUDP_MAX_RETRIES));
  std::vector<std::uint32_t> gaps;
  for (std::size_t i = 1; i < sends.size(); ++i)
    gaps.push_back(sends[i].tick - sends[i - 1].tick);
  // The time-out starts at 200 ms and doubles to 400, 800, 1600 and 3200, where it stays. Each gap
  // is 1 ms longer because the resend happens on the first tick past the time-out.
  std::uint32_t expected[] = {201, 401, 801, 1601, 3201, 3201, 3201};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(gaps[i], expected[i]) << i;
}

TEST_F(ConnectionSim, AcknowledgementIsDelayedByAHundredMilliseconds) {
  Connect();
  std::uint16_t clientPort = ClientPort();
  m_client->Send("abc", 3);
  std::uint32_t sent = Now();
  Run(150);
  auto acks = From(kServerPort, PACKET_ACK);
  // One packet alone does not trigger an immediate acknowledgement; the server holds it back for
  // just over 100 ms and then sends exactly one.
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_GT(acks[0].tick - sent, 100u);
  EXPECT_LE(acks[0].tick - sent, 103u);
  EXPECT_EQ(acks[0].toPort, clientPort);
  EXPECT_EQ(m_client->GetConnection()->InFlight(), 0);
}

TEST_F(ConnectionSim, GapTriggersOneNakAndAnImmediateRetransmission) {
  Connect();
  std::uint16_t clientPort = ClientPort();
  int dataSeen = 0;
  m_net.SetFilter([&](platform::SimDatagram& d) {
    // The first byte of a datagram is its packet type. The counter stands last in the condition,
    // so it counts only the client's data packets, and only the first of them is lost; its resend
    // passes.
    if (d.from.PortHostOrder() == clientPort && d.bytes[0] == PACKET_DATA && ++dataSeen == 1)
      return 0;
    return 1;
  });
  std::string big(1393 * 3, 'q');
  m_client->Send(big.data(), big.size());
  Run(20);
  auto naks = From(kServerPort, PACKET_NAK);
  ASSERT_EQ(naks.size(), 1u);  // the second gap packet only restarts the timer
  auto data = From(clientPort, PACKET_DATA);
  // Three chunks plus the resend of the first one.
  ASSERT_EQ(data.size(), 4u);
  // A NAK carries the sequence number before the missing one, that is the last received in order.
  // Numbers run modulo 64, and adding 63 steps back by one without going negative: a lost 5 gives
  // 68 % 64 = 4, a lost 0 gives 63.
  EXPECT_EQ(naks[0].packet->acknowledgement, (data[0].packet->sequence + 63) % 64);
  EXPECT_EQ(data[3].packet->sequence,
            data[0].packet->sequence);  // resent at once, not after 200 ms
  EXPECT_LT(data[3].tick - data[0].tick, 5u);
  EXPECT_EQ(m_serverData, big);
}

TEST_F(ConnectionSim, WindowFullThenPending) {
  Connect();
  std::uint16_t clientPort = ClientPort();
  bool block = true;
  m_net.SetFilter([&](platform::SimDatagram& d) {
    return block && d.from.PortHostOrder() == clientPort ? 0 : 1;
  });
  // One chunk more than the window holds, so with no acknowledgements coming back exactly one
  // chunk has to wait in the pending queue.
  std::string payload(1393 * (RUDP_MAX_IN_FLIGHT + 1), 'w');
  for (std::size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<char>('a' + i % 26);
  // Send accepts the whole payload although nothing has been delivered yet; what exceeds the
  // window is queued.
  EXPECT_EQ(m_client->Send(payload.data(), payload.size()), static_cast<long>(payload.size()));
  EXPECT_EQ(m_client->GetConnection()->InFlight(), RUDP_MAX_IN_FLIGHT);
  EXPECT_EQ(m_client->GetConnection()->PendingCount(), 1u);
  // The filter captured this flag by reference, so the link opens without a new filter.
  // Retransmissions then fill the window's gap, and the acknowledgements let the pending chunk go
  // out.
  block = false;
  ASSERT_TRUE(RunUntil([&] { return m_serverData.size() == payload.size(); }, 3000));
  EXPECT_EQ(m_serverData, payload);
  EXPECT_EQ(m_client->GetConnection()->PendingCount(), 0u);
}

// Both sides stream at once through losses, duplicates and reordering; a late acknowledgement
// must never be taken for one of the next sequence cycle.
TEST_F(ConnectionSim, BulkBothWaysSurvivesLossDuplicatesAndReordering) {
  Connect();
  // The fixed seed gives the same sequence of random numbers on each run.
  std::mt19937 rng(1);
  m_net.SetFilter([&](platform::SimDatagram& d) {
    // Of 1000 values, 0 to 19 lose the datagram (2%), 20 to 39 duplicate it (2%) and 40 to 69
    // delay it by 1 to 20 ms (3%). The rest pass unchanged.
    std::uint32_t r = rng() % 1000;
    if (r < 20)
      return 0;
    if (r < 40)
      return 2;
    if (r < 70)
      d.deliverAtMs += 1 + rng() % 20;  // behind up to about 20 later datagrams
    return 1;
  });
  // At 1393 bytes a chunk, 400000 bytes take 288 packets each way, which is four and a half rounds
  // of the 64 sequence numbers.
  std::string up(400000, '\0'), down(400000, '\0');
  for (std::size_t i = 0; i < up.size(); ++i) {
    up[i] = static_cast<char>(rng());
    down[i] = static_cast<char>(rng());
  }
  EXPECT_EQ(m_client->Send(up.data(), up.size()), static_cast<long>(up.size()));
  EXPECT_EQ(m_server->Send(down.data(), down.size()), static_cast<long>(down.size()));
  // The wait also ends when too many bytes arrive, so data delivered twice is caught by the
  // comparisons below. Those use EXPECT_TRUE, which does not print both long strings on a
  // mismatch.
  ASSERT_TRUE(RunUntil(
      [&] { return m_serverData.size() >= up.size() && m_clientData.size() >= down.size(); },
      60000))
      << m_serverData.size() << " " << m_clientData.size();
  EXPECT_TRUE(m_serverData == up);
  EXPECT_TRUE(m_clientData == down);
}

TEST_F(ConnectionSim, SendCutsIntoChunksOf1393) {
  Connect();
  std::string data(3000, 'z');
  EXPECT_EQ(m_client->Send(data.data(), data.size()), 3000);
  Run(5);
  // The receiver gets each packet as a chunk of its own: two full ones make 2786 bytes and leave
  // 214.
  EXPECT_EQ(m_serverChunks, (std::vector<int>{1393, 1393, 214}));
}

TEST_F(ConnectionSim, CrossingFinsPassClosingAndTimeWait) {
  Connect();
  m_client->Close();
  // Both ends close before any time passes, so each has sent its FIN before it sees the other's.
  // That leads through CLOSING instead of FIN_WAIT_2.
  m_server->Close();
  Run(400);
  std::vector<int> tail{STATE_FIN_WAIT_1, STATE_CLOSING, STATE_TIME_WAIT, STATE_CLOSED};
  auto client = TraceOf(*m_client);
  auto server = TraceOf(*m_server);
  // Only the last four states are compared, because the opening part differs: the connecting side
  // also has STATE_CONNECTING.
  EXPECT_EQ(std::vector<int>(client.end() - 4, client.end()), tail);
  EXPECT_EQ(std::vector<int>(server.end() - 4, server.end()), tail);
}

TEST_F(ConnectionSim, ListenerCloseClosesAcceptedConnectionsFirst) {
  Connect();
  EXPECT_EQ(m_listener->GetConnection()->ChildCount(), 1u);
  m_listener->Close();
  // No time has run since the listener closed, so the accepted connection must have been closed,
  // and dropped from the children, within that call.
  EXPECT_EQ(m_server->GetConnection()->GetState(), STATE_FIN_WAIT_1);
  EXPECT_EQ(m_listener->GetConnection()->ChildCount(), 0u);
  Run(400);
  EXPECT_EQ(m_client->GetConnection()->GetState(), STATE_CLOSED);
}

TEST_F(ConnectionSim, DuplicateWhoseAckWasLostIsAcknowledgedAgain) {
  Connect();
  int acksSeen = 0;
  m_net.SetFilter([&](platform::SimDatagram& d) {
    // Loses only the server's first acknowledgement, so the client resends data the server already
    // has.
    return d.from.PortHostOrder() == kServerPort && d.bytes[0] == PACKET_ACK && ++acksSeen == 1 ? 0
                                                                                                : 1;
  });
  m_client->Send("once", 4);
  // Covers the lost acknowledgement at about 100 ms, the resend at about 200 ms and the second
  // acknowledgement about 100 ms later.
  Run(600);
  // The duplicate is acknowledged but not delivered a second time.
  EXPECT_EQ(m_serverData, "once");
  EXPECT_EQ(m_client->GetConnection()->InFlight(), 0);
  EXPECT_GE(acksSeen, 2);
}

TEST_F(ConnectionSim, FinWaitTwoEndsWhenThePeersFinNeverComes) {
  Connect();
  m_net.SetFilter([&](platform::SimDatagram& d) {
    // Only the server's FINs are lost. Its acknowledgement of the client's FIN still arrives,
    // which takes the client to FIN_WAIT_2, and there only a time-out can end the wait.
    return d.from.PortHostOrder() == kServerPort && d.bytes[0] == PACKET_FIN ? 0 : 1;
  });
  m_client->Close();
  ASSERT_TRUE(
      RunUntil([&] { return m_client->GetConnection()->GetState() == STATE_FIN_WAIT_2; }, 50));
  std::uint32_t entered = Now();
  ASSERT_TRUE(
      RunUntil([&] { return m_client->GetConnection()->GetState() == STATE_CLOSED; }, 40000));
  EXPECT_GE(Now() - entered, RUDP_FIN_WAIT_TIMEOUT_MS - 50);
}

TEST_F(ConnectionSim, IdleConnectionIsClosedByTheManager) {
  Connect();
  int idle = 0;
  m_client->SetIdleTimeoutCallback([&](Socket*) { ++idle; }, 1800);
  m_server->SetIdleTimeoutCallback(nullptr, -1);
  m_client->Send("x", 1);  // the idle check starts with the first traffic
  Run(150);
  // The limit is 1800 s. The 150 ms already run plus 1799 s and 1 ms make 1799151 ms, which is
  // still short of it; the next 1001 ms bring 1800152 ms and the callback fires once.
  m_clock.Advance(1799 * 1000);
  Run(1);
  EXPECT_EQ(idle, 0);
  m_clock.Advance(1000);
  Run(1);
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(m_client->GetConnection()->GetState(), STATE_FIN_WAIT_1);
}

TEST_F(ConnectionSim, ClosedCallbackHandsTheFrontToTheManager) {
  Connect();
  // The test gives up ownership here, because a closed callback that returns true hands the front
  // over for deletion. Keeping it in m_client would delete it twice.
  Socket* client = m_client.release();
  bool closed = false;
  client->SetClosedCallback([&](Socket*) {
    closed = true;
    return true;
  });
  // A weak pointer does not keep the connection alive, so its expiry shows that the front and its
  // connection are gone.
  std::weak_ptr<ReliableUdpConnection> watch = client->GetConnection();
  client->Close();
  EXPECT_TRUE(closed);
  ASSERT_TRUE(RunUntil([&] { return watch.expired(); }, 1000));
}

TEST_F(ConnectionSim, NameQueriesByState) {
  Socket s(SOCKET_MODE_RELIABLE_UDP);
  Endpoint out;
  // This connection is put in place without Create, so both queries answer that there is no socket
  // yet.
  s.SetConnection(std::make_shared<ReliableUdpConnection>(&s));
  EXPECT_EQ(s.GetPeerName(out), platform::WSAENOTSOCK);
  EXPECT_EQ(s.GetSockName(out), platform::WSAENOTSOCK);
  s.GetConnection()->Create(2);
  EXPECT_EQ(s.GetPeerName(out), platform::WSAENOTCONN);
  EXPECT_EQ(s.GetSockName(out), platform::WSAEINVAL);
  Connect();
  // The endpoint is filled beforehand to show that GetSockName on a connected socket returns 0 and
  // leaves its argument as it was.
  Endpoint untouched("1.2.3.4", 5);
  EXPECT_EQ(m_client->GetSockName(untouched), 0);
  EXPECT_EQ(untouched.ToText(), "1.2.3.4");
}

TEST_F(ConnectionSim, BlockingReceiveReturnsDataThenZeroWhenThePeerCloses) {
  std::unique_ptr<Socket> server;
  Socket listener(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(listener.Create(), 0);
  listener.SetAcceptedCallback([&](Socket*, std::unique_ptr<Socket> s) {
    // Taking the front out of the callback keeps the server connection alive. It sends and closes
    // at once, so the client's reads must return the data before they report the end.
    server = std::move(s);
    server->Send("abcdef", 6);
    server->Close();
  });
  listener.AttachToNetManager();
  ASSERT_EQ(listener.Listen(kServerPort), 0);
  // The client blocks: its waits pump the manager, and the fake clock moves with each pause.
  Socket client(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(client.Create(), 0);
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", kServerPort)), 0);
  char buf[1394];
  // A read smaller than the packet takes four bytes; the remaining two stay for the next call.
  // Once the data is used up, the closed peer gives 0 on each further read.
  EXPECT_EQ(client.Receive(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(client.Receive(buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(client.Receive(buf, sizeof buf), 0);
  EXPECT_EQ(client.Receive(buf, sizeof buf), 0);
}

TEST_F(ConnectionSim, BlockingAcceptTakesAConnectionAndEndsWhenTheListenerCloses) {
  Socket client(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(client.Create(), 0);
  client.AttachToNetManager();
  Socket listener(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(listener.Create(), 0);
  ASSERT_EQ(listener.Listen(kServerPort), 0);
  // The client is attached and does not block, so its connect can be started first and completed
  // while the single thread waits in Accept.
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", kServerPort)), RUDP_CONNECT_IN_PROGRESS);
  Socket accepted(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(listener.Accept(accepted), 0);
  EXPECT_EQ(accepted.GetStatus(), 4);
  ASSERT_TRUE(RunUntil([&] { return client.GetStatus() == 4; }, 50));
  listener.Close();
  Socket another(SOCKET_MODE_RELIABLE_UDP);
  // A closed listener makes Accept fail at once instead of waiting for a connection that cannot
  // come.
  EXPECT_EQ(listener.Accept(another), -1);
}

}  // namespace
}  // namespace orvyn::net
