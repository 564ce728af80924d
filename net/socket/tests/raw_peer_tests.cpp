/*
 * Drives real sockets from a raw peer that writes its datagrams by hand, so replies can be
 * compared byte for byte over a simulated network. A test sends bytes, calls Run to let the
 * simulation advance, then drains what came back. The shared fixture holds the listener, the
 * sockets it accepts and the data they deliver; the connection and session fixtures add their own
 * handshakes, which open a conversation before data is exchanged.
 */
#include <string>

#include "net/socket/reliable_session.h"
#include "net/socket/reliable_udp_port.h"
#include "net/socket/tests/sim_fixture.h"
#include "net/socket/tests/sim_sockets.h"

namespace orvyn::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A hand-driven peer on the simulated network.
class RawPeer {
 public:
  RawPeer(platform::SimulatedNetwork& net, std::uint16_t port) : m_net(net) {
    m_handle = net.Open(1);
    net.Bind(m_handle, SocketAddress::FromHostOrder(0, port));
  }
  ~RawPeer() { m_net.Close(m_handle); }
  void Send(const Bytes& bytes, std::uint16_t toPort) {
    m_net.SendTo(m_handle, bytes.data(), bytes.size(),
                 SocketAddress::FromHostOrder(0x7F000001, toPort));
  }
  std::vector<Bytes> Drain(std::uint16_t* fromPort = nullptr) {
    std::vector<Bytes> out;
    std::uint8_t buf[9000];
    SocketAddress from;
    // Reads until the receive fails, so a datagram of length 0 would still be kept. fromPort ends
    // up with the last sender's port and is untouched when nothing came.
    for (long n; (n = m_net.ReceiveFrom(m_handle, buf, sizeof buf, &from, nullptr)) >= 0;) {
      out.emplace_back(buf, buf + n);
      if (fromPort != nullptr)
        *fromPort = from.PortHostOrder();
    }
    return out;
  }

 private:
  platform::SimulatedNetwork& m_net;
  platform::SocketHandle m_handle;
};

// Builds header and payload without checking ranges, so a test can also make packets the decoder
// must refuse. The id is the sender's own: 0x0102 becomes the bytes 1 and 2.
Bytes Packet(std::uint8_t type, std::uint8_t seq, std::uint8_t ack, std::uint16_t id,
             const Bytes& payload = {}) {
  Bytes b{type,
          seq,
          ack,
          static_cast<std::uint8_t>(id >> 8),
          static_cast<std::uint8_t>(id),
          static_cast<std::uint8_t>(payload.size() >> 8),
          static_cast<std::uint8_t>(payload.size())};
  for (std::uint8_t x : payload)
    b.push_back(x);
  return b;
}

// A listener of the mode on ListenPort that keeps what it accepts and collects their data, and a
// raw peer on PeerPort to drive it.
template <int Mode, std::uint16_t ListenPort, std::uint16_t PeerPort>
class RawPeerFixture : public testing::SimulatedNet {
 protected:
  static constexpr std::uint16_t kListenPort = ListenPort;

  void SetUp() override {
    SimulatedNet::SetUp();
    ASSERT_NO_FATAL_FAILURE(testing::StartListener(
        m_listener, Mode, kListenPort, [this](Socket*, std::unique_ptr<Socket> s) {
          s->SetDataCallback(testing::CollectInto(m_data));
          m_accepted.push_back(std::move(s));
        }));
    m_peer = std::make_unique<RawPeer>(m_net, PeerPort);
  }
  void TearDown() override {
    // Peer, accepted sockets and listener go before the base class tears down, because they belong
    // to the network it provides.
    m_peer.reset();
    m_accepted.clear();
    m_listener.reset();
    SimulatedNet::TearDown();
  }

  std::unique_ptr<Socket> m_listener;
  std::vector<std::unique_ptr<Socket>> m_accepted;
  std::unique_ptr<RawPeer> m_peer;
  std::string m_data;
};

class RawConnectionPeer : public RawPeerFixture<SOCKET_MODE_RELIABLE_UDP, 7200, 7201> {
 protected:
  static constexpr std::uint16_t kPeerId = 0x0102;

  // SYN, the exact SYNACK, then the peer's ACK.
  std::uint16_t Handshake() {
    // Acknowledgement 63 is the number just before 0 in a space of 64, so it says that nothing has
    // been received yet.
    m_peer->Send(Packet(PACKET_SYN, 0, 63, kPeerId), kListenPort);
    Run(2);
    auto replies = m_peer->Drain();
    EXPECT_EQ(replies.size(), 1u);
    if (replies.empty())
      return 0;
    const Bytes& r = replies[0];
    // The listening side picks the id, so it is read from bytes 3 and 4, high byte first, and put
    // into the expected packet; the rest of the reply is thus compared exactly.
    std::uint16_t id = static_cast<std::uint16_t>((r[3] << 8) | r[4]);
    EXPECT_EQ(r, Packet(PACKET_SYNACK, 0, 0, id));
    EXPECT_NE(id, 0);
    EXPECT_EQ(id, m_accepted.at(0)->GetConnection()->GetConnectionId());
    m_peer->Send(Packet(PACKET_ACK, 1, 0, kPeerId), kListenPort);
    Run(2);
    EXPECT_EQ(m_accepted.at(0)->GetConnection()->InFlight(), 0);
    return id;
  }
};

TEST_F(RawConnectionPeer, HandshakeDataAndDelayedAckHaveExactBytes) {
  std::uint16_t id = Handshake();
  // The handshake's ACK carried sequence 1 without using it up, so the first data is also number
  // 1.
  m_peer->Send(Packet(PACKET_DATA, 1, 0, kPeerId, {'h', 'i'}), kListenPort);
  Run(2);
  EXPECT_EQ(m_data, "hi");
  // The data is delivered promptly but its acknowledgement is held back: nothing after Run(2),
  // exactly one ACK after a further Run(105).
  EXPECT_TRUE(m_peer->Drain().empty());
  Run(105);
  EXPECT_EQ(m_peer->Drain(), (std::vector<Bytes>{Packet(PACKET_ACK, 1, 1, id)}));
}

TEST_F(RawConnectionPeer, HostileDatagramsAreDroppedWithoutReply) {
  Handshake();
  const std::vector<std::pair<const char*, Bytes>> hostile = {
      {"sequence 64", Packet(PACKET_DATA, 64, 0, kPeerId, {'x'})},
      {"acknowledgement 64", Packet(PACKET_DATA, 1, 64, kPeerId, {'x'})},
      {"ACK list entry 200", Packet(PACKET_ACK, 1, 0, kPeerId, {200})},
      {"length disagrees",
       [] {
         Bytes b = Packet(PACKET_DATA, 1, 0, kPeerId, {'x', 'y'});
         // The length field still says 2 while one payload byte is left.
         b.pop_back();
         return b;
       }()},
      {"payload above 1393", Packet(PACKET_DATA, 1, 0, kPeerId, Bytes(1394, 'z'))},
      {"unknown connection id", Packet(PACKET_DATA, 1, 0, 0x0999, {'x'})},
      {"short", Bytes{4, 1, 0}},
      {"repeated SYN of a routed peer", Packet(PACKET_SYN, 0, 63, kPeerId)},
  };
  for (const auto& [what, bytes] : hostile) {
    m_peer->Send(bytes, kListenPort);
    // Longer than the delayed acknowledgement took in the test above, so a late reply would be
    // seen as well.
    Run(150);
    EXPECT_TRUE(m_peer->Drain().empty()) << what;
    EXPECT_EQ(m_data, "") << what;
  }
  EXPECT_EQ(m_accepted.size(), 1u);
  EXPECT_EQ(m_accepted[0]->GetConnection()->GetState(), STATE_ESTABLISHED);
}

TEST_F(RawConnectionPeer, RepeatedDataIsAcknowledgedAgainButDeliveredOnce) {
  std::uint16_t id = Handshake();
  for (int i = 0; i < 3; ++i) {
    // The peer behaves as if each ACK had been lost. Without a fresh ACK a real sender would go on
    // repeating number 1.
    m_peer->Send(Packet(PACKET_DATA, 1, 0, kPeerId, {'d'}), kListenPort);
    Run(110);
    EXPECT_EQ(m_peer->Drain(), (std::vector<Bytes>{Packet(PACKET_ACK, 1, 1, id)})) << i;
  }
  EXPECT_EQ(m_data, "d");
}

TEST_F(RawConnectionPeer, NakAsksForThePacketAfterItsAcknowledgement) {
  std::uint16_t id = Handshake();
  // These go out as packets 1 and 2. The NAK below acknowledges 0, so only number 1 is sent again,
  // although 2 is outstanding as well.
  m_accepted[0]->Send("abc", 3);
  m_accepted[0]->Send("def", 3);
  Run(2);
  auto sent = m_peer->Drain();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], Packet(PACKET_DATA, 2, 0, id, {'d', 'e', 'f'}));
  m_peer->Send(Packet(PACKET_NAK, 1, 0, kPeerId), kListenPort);  // has 0, wants 1 again
  Run(2);
  auto resent = m_peer->Drain();
  ASSERT_EQ(resent.size(), 1u);
  EXPECT_EQ(resent[0], Packet(PACKET_DATA, 1, 0, id, {'a', 'b', 'c'}));
  // A list naming 2 releases that slot; the cumulative acknowledgement releases 1.
  m_peer->Send(Packet(PACKET_ACK, 1, 1, kPeerId, {2}), kListenPort);
  Run(2);
  EXPECT_EQ(m_accepted[0]->GetConnection()->InFlight(), 0);
}

class RawSessionPeer : public RawPeerFixture<SOCKET_MODE_SESSION, 7300, 7301> {
 protected:
  static Bytes Syn(std::uint8_t seq, std::uint16_t mss = 1024, std::uint16_t rto = 600) {
    // The SYN has 22 bytes, and byte 1 repeats that length. Two-byte values go high byte first:
    // 1024 becomes 4 and 0, 600 becomes 2 and 88.
    Bytes b(22, 0);
    b[0] = 0x80;
    b[1] = 22;
    b[2] = seq;
    b[4] = 0x10;
    b[5] = 3;
    b[6] = 1;
    b[8] = static_cast<std::uint8_t>(mss >> 8);
    b[9] = static_cast<std::uint8_t>(mss);
    b[10] = static_cast<std::uint8_t>(rto >> 8);
    b[11] = static_cast<std::uint8_t>(rto);
    b[12] = 0x01;
    b[13] = 0x2C;
    b[14] = 0x07;
    b[15] = 0xD0;
    b[17] = 3;
    b[18] = 3;
    b[19] = 3;
    return b;
  }
  static Bytes Data(std::uint8_t seq, std::uint8_t ack, const std::string& text) {
    // Six header bytes come before the text, and byte 1 counts only those six.
    Bytes b{0x40, 6, seq, ack, 0, 0};
    for (char c : text)
      b.push_back(static_cast<std::uint8_t>(c));
    return b;
  }
  // SYN 10, the exact SYN+ACK, and the ACK that opens the session; returns the server's sequence.
  std::uint8_t Open() {
    m_peer->Send(Syn(10), kListenPort);
    Run(2);
    auto replies = m_peer->Drain();
    EXPECT_EQ(replies.size(), 1u);
    if (replies.empty())
      return 0;
    // The server's sequence is taken from the reply, so the test does not depend on its value. The
    // other fields must echo the SYN, apart from the added ACK flag in byte 0 and the acknowledged
    // 10 in byte 3.
    Bytes expected = Syn(replies[0][2]);
    expected[0] = 0xC0;
    expected[3] = 10;
    EXPECT_EQ(replies[0], expected);
    std::uint8_t serverSeq = replies[0][2];
    m_peer->Send(Bytes{0x40, 6, 11, serverSeq, 0, 0}, kListenPort);
    Run(2);
    EXPECT_EQ(m_accepted.size(), 1u);
    m_peer->Drain();  // the opening null segment
    return serverSeq;
  }
};

TEST_F(RawSessionPeer, MalformedSynsMakeNoChild) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"21 bytes",
       [] {
         Bytes b = Syn(10);
         b.pop_back();
         return b;
       }()},
      {"segment size 0", Syn(10, 0)},
      {"segment size 8193", Syn(10, 8193)},
      {"zero retransmission timeout", Syn(10, 1024, 0)},
      {"sequence 255", Syn(255)},
      {"not a SYN", Data(10, 0, "x")},
  };
  for (const auto& [what, bytes] : cases) {
    m_peer->Send(bytes, kListenPort);
    Run(5);
    EXPECT_TRUE(m_peer->Drain().empty()) << what;
    // Silence alone would not prove a refusal: the listener must not have kept a child either.
    EXPECT_EQ(m_listener->GetSession()->ChildCount(), 0u) << what;
  }
}

TEST_F(RawSessionPeer, FourthOutOfOrderSegmentSendsAnEakInSequenceOrder) {
  std::uint8_t serverSeq = Open();
  // The ACK that opened the session used no sequence number: 11 is the next one, and it is missing.
  for (std::uint8_t seq : {14, 12, 15, 13})
    m_peer->Send(Data(seq, serverSeq, "x"), kListenPort);
  Run(6);
  auto replies = m_peer->Drain();
  ASSERT_EQ(replies.size(), 1u);
  // Byte 1 is 10, the six fixed bytes plus four listed numbers. The acknowledgement stays at 10
  // because 11 is missing, and the list is sorted although the segments were sent as 14, 12, 15,
  // 13.
  EXPECT_EQ(replies[0], (Bytes{0x60, 10, 11, 10, 12, 13, 14, 15, 0, 0}));
  EXPECT_EQ(m_data, "");
}

TEST_F(RawSessionPeer, InOrderNullSegmentDeliversHeldData) {
  std::uint8_t serverSeq = Open();
  m_peer->Send(Data(12, serverSeq, "bc"), kListenPort);
  m_peer->Send(Data(13, serverSeq, "de"), kListenPort);
  Run(4);
  // A null segment, unlike a bare ACK, uses a sequence number. As number 11 it fills the gap
  // without bringing data, and the held 12 and 13 are delivered in order behind it.
  m_peer->Send(Bytes{0x08, 6, 11, 0, 0, 0}, kListenPort);
  Run(4);
  EXPECT_EQ(m_data, "bcde");
  EXPECT_EQ(m_accepted[0]->GetSession()->GetLastInOrder(), 13);
  EXPECT_EQ(m_accepted[0]->GetSession()->OutOfSequenceCount(), 0u);
}

TEST_F(RawSessionPeer, ValuesOutsideTheSequenceSpaceAreDropped) {
  std::uint8_t serverSeq = Open();
  m_peer->Send(Data(255, serverSeq, "x"), kListenPort);
  // 11 is the number expected next, so this text would be delivered if the acknowledgement of 255
  // did not rule it out.
  m_peer->Send(Data(11, 255, "y"), kListenPort);
  m_peer->Send(Bytes{0x60, 7, 11, 10, 255, 0, 0}, kListenPort);
  Run(400);
  EXPECT_EQ(m_data, "");
  EXPECT_EQ(m_accepted[0]->GetSession()->GetLastInOrder(), 10);
}

TEST_F(RawSessionPeer, ConnectedSessionIgnoresStrangers) {
  // The raw peer plays the accepting side for a connecting session.
  Socket client(SOCKET_MODE_SESSION);
  ASSERT_EQ(client.Create(), 0);
  std::string got;
  client.SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
    got.append(reinterpret_cast<const char*>(b), n);
  });
  client.AttachToNetManager();
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", 7301)), 0);
  Run(2);
  auto syn = m_peer->Drain();
  ASSERT_EQ(syn.size(), 1u);
  std::uint8_t clientSeq = syn[0][2];
  // An accepting side answers with its own sequence and acknowledges the client's. Having taken
  // 50, the client expects 51 next.
  Bytes answer = Syn(50);
  answer[0] = 0xC0;
  answer[3] = clientSeq;
  m_peer->Send(answer, [&] {
    Endpoint local;
    client.GetSockName(local);
    return local.GetPort();
  }());
  Run(2);
  ASSERT_EQ(client.GetStatus(), 4);
  Endpoint local;
  client.GetSockName(local);
  RawPeer stranger(m_net, 7399);
  // Sequence and acknowledgement are exactly those of the good segment below; besides the text,
  // only the source port differs. Had it been taken, number 51 would be used up and the good text
  // not delivered.
  stranger.Send(Data(51, clientSeq, "evil"), local.GetPort());
  Run(400);
  EXPECT_EQ(got, "");
  EXPECT_TRUE(stranger.Drain().empty());
  m_peer->Send(Data(51, clientSeq, "good"), local.GetPort());
  Run(2);
  EXPECT_EQ(got, "good");
}

}  // namespace
}  // namespace orvyn::net

namespace orvyn::net {
namespace {

TEST_F(RawConnectionPeer, PeerIdsFromOneAddressAreRoutedSeparately) {
  m_peer->Send(Packet(PACKET_SYN, 0, 63, 0x0A0A), kListenPort);
  m_peer->Send(Packet(PACKET_SYN, 0, 63, 0x0B0B), kListenPort);
  Run(4);
  ASSERT_EQ(m_accepted.size(), 2u);
  EXPECT_EQ(m_listener->GetConnection()->GetPort()->RouteCount(), 2u);
  std::string first, second;
  m_accepted[0]->SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
    first.append(reinterpret_cast<const char*>(b), n);
  });
  m_accepted[1]->SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
    second.append(reinterpret_cast<const char*>(b), n);
  });
  // Sent in the opposite order to the SYNs, so delivery by order of arrival instead of by id would
  // be caught.
  m_peer->Send(Packet(PACKET_DATA, 1, 0, 0x0B0B, {'b'}), kListenPort);
  m_peer->Send(Packet(PACKET_DATA, 1, 0, 0x0A0A, {'a'}), kListenPort);
  Run(4);
  Endpoint p0;
  m_accepted[0]->GetPeerName(p0);
  // The id from the peer name tells which accepted socket is which, so the test does not depend on
  // the order of acceptance.
  EXPECT_EQ(p0.ConnectionId() == 0x0A0A ? first : second, "a");
  EXPECT_EQ(p0.ConnectionId() == 0x0A0A ? second : first, "b");
}

TEST_F(RawConnectionPeer, SecondListenerOnThePortReplacesTheFirst) {
  Socket second(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(second.Create(), 0);
  int accepted = 0;
  second.SetAcceptedCallback([&](Socket*, std::unique_ptr<Socket>) { ++accepted; });
  second.AttachToNetManager();
  ASSERT_EQ(second.Listen(kListenPort), 0);
  // Both listeners share one port object, and a new SYN goes to the one it names as listener, so
  // the fixture's own listener accepts nothing.
  EXPECT_EQ(second.GetConnection()->GetPort(), m_listener->GetConnection()->GetPort());
  EXPECT_EQ(second.GetConnection()->GetPort()->GetListener(), second.GetConnection());
  m_peer->Send(Packet(PACKET_SYN, 0, 63, 0x0C0C), kListenPort);
  Run(4);
  EXPECT_EQ(accepted, 1);
  EXPECT_TRUE(m_accepted.empty());
}

TEST_F(RawConnectionPeer, FailedBindOfANewPortIsReported) {
  Socket clash(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(clash.Create(), 0);
  // The raw peer holds this port already.
  EXPECT_EQ(clash.Listen(7201), -1);
  // The one port left belongs to the fixture's listener; the port that failed to bind was not
  // kept.
  EXPECT_EQ(NetManager::Instance()->GetReliableUdpManager()->PortCount(), 1u);
}

}  // namespace
}  // namespace orvyn::net

namespace orvyn::net {
namespace {

TEST_F(RawConnectionPeer, SynAckReachesTheConnectingSideThroughItsIdZeroRoute) {
  Socket client(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(client.Create(), 0);
  std::string got;
  client.SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
    got.append(reinterpret_cast<const char*>(b), n);
  });
  client.AttachToNetManager();
  // The peer's id is unknown until it answers, so the client first waits under id 0, which lets
  // the SYNACK in with whichever id it brings. After that, data has to carry 0x0777.
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", 7201)), RUDP_CONNECT_IN_PROGRESS);
  Run(2);
  std::uint16_t clientPort = 0;
  auto syn = m_peer->Drain(&clientPort);
  ASSERT_EQ(syn.size(), 1u);
  std::uint16_t clientId = client.GetConnection()->GetConnectionId();
  EXPECT_EQ(syn[0], Packet(PACKET_SYN, 0, 63, clientId));
  clientPort = client.GetConnection()->GetPort()->GetLocalPort();
  m_peer->Send(Packet(PACKET_SYNACK, 0, 0, 0x0777), clientPort);
  Run(2);
  ASSERT_EQ(client.GetStatus(), 4);
  EXPECT_EQ(m_peer->Drain(), (std::vector<Bytes>{Packet(PACKET_ACK, 1, 0, clientId)}));
  // It carries the number expected next; if it were taken, the packet below with the same number
  // would count as a repeat and not be delivered.
  m_peer->Send(Packet(PACKET_DATA, 1, 0, 0), clientPort);  // the old id-0 route is gone
  Run(150);
  EXPECT_EQ(got, "");
  m_peer->Send(Packet(PACKET_DATA, 1, 0, 0x0777, {'o', 'k'}), clientPort);
  Run(2);
  EXPECT_EQ(got, "ok");
}

}  // namespace
}  // namespace orvyn::net
