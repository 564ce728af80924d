// Both reliable protocols between real endpoints on 127.0.0.1, through a relay that drops,
// duplicates and reorders datagrams.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "net/socket/net_manager.h"
#include "net/socket/reliable_session.h"
#include "net/socket/reliable_udp_connection.h"
#include "net/socket/reliable_udp_port.h"
#include "net/socket/socket.h"
#include "platform/sockets/system_socket_api.h"

namespace orvyn::net {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
// At up to 1393 payload bytes a packet, a mebibyte takes at least 753 packets, so the 64 packet
// sequence numbers wrap more than eleven times.
constexpr std::size_t kTransferSize = 1 << 20;

std::string RandomBytes(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(kTransferSize, '\0');
  for (char& c : s)
    c = static_cast<char>(rng());
  return s;
}

// Forwards datagrams between one client and a server, with seeded faults.
class FaultyRelay {
 public:
  // Port 0 lets the system pick a free port, which is read back for the client to connect to. The
  // socket must not block, because Pump reads until a receive fails.
  FaultyRelay(std::uint16_t serverPort, std::uint32_t seed) : m_rng(seed) {
    m_server = SocketAddress::FromHostOrder(kLoopback, serverPort);
    m_handle = m_api.Open(1);
    m_api.SetNonBlocking(m_handle);
    m_api.Bind(m_handle, SocketAddress::FromHostOrder(kLoopback, 0));
    SocketAddress local;
    m_api.GetSockName(m_handle, &local);
    m_port = local.PortHostOrder();
  }
  ~FaultyRelay() { m_api.Close(m_handle); }
  std::uint16_t Port() const { return m_port; }

  // Takes at most 64 datagrams a call so that the manager gets its turn, and returns whether one
  // arrived, even if it was then dropped or held.
  bool Pump() {
    bool any = false;
    std::uint8_t buf[9000];
    for (int i = 0; i < 64; ++i) {
      SocketAddress from;
      bool truncated = false;
      long n = m_api.ReceiveFrom(m_handle, buf, sizeof buf, &from, &truncated);
      if (n < 0)
        break;
      any = true;
      SocketAddress to;
      // The sender decides the direction: whatever does not come from the server is taken to be
      // from the client, whose address is learned here. Until then a datagram from the server has
      // nowhere to go and is skipped.
      if (from.SameAddressAndPort(m_server)) {
        if (!m_haveClient)
          continue;
        to = m_client;
      } else {
        m_client = from;
        m_haveClient = true;
        to = m_server;
      }
      // One roll in 0 to 999 picks the fate: 0 to 19 drops, 20 to 39 duplicates, 40 to 59 holds
      // back, about 2 percent each, and the rest pass straight through.
      std::uint32_t roll = m_rng() % 1000;
      if (roll < 20) {
        ++dropped;
        continue;
      }
      if (roll < 40) {
        ++duplicated;
        Forward(buf, n, to);
      } else if (roll < 60) {
        ++reordered;
        // Copied out because buf is overwritten by the next receive. The destination is kept too,
        // since a datagram going the other way may be the one that releases it.
        m_held.emplace_back(std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n)),
                            to);
        continue;
      }
      Forward(buf, n, to);
      // Held datagrams leave after the one just forwarded, which has thereby overtaken them. If
      // nothing more arrives they stay here, and the endpoints have to recover as from a loss.
      for (auto& [bytes, dest] : m_held)
        Forward(bytes.data(), static_cast<long>(bytes.size()), dest);
      m_held.clear();
    }
    return any;
  }

  int dropped = 0, duplicated = 0, reordered = 0;

 private:
  void Forward(const void* bytes, long n, const SocketAddress& to) {
    m_api.SendTo(m_handle, bytes, static_cast<std::size_t>(n), to);
  }

  platform::SystemSocketApi m_api;
  platform::SocketHandle m_handle;
  std::uint16_t m_port = 0;
  SocketAddress m_server;
  SocketAddress m_client;
  bool m_haveClient = false;
  std::mt19937 m_rng;
  std::vector<std::pair<std::string, SocketAddress>> m_held;
};

// Binding to port 0 makes the system choose a port; the number is read before the socket is
// closed, which frees the port for the listener to bind.
std::uint16_t FreeUdpPort() {
  platform::SystemSocketApi api;
  platform::SocketHandle h = api.Open(1);
  api.Bind(h, SocketAddress::FromHostOrder(kLoopback, 0));
  SocketAddress local;
  api.GetSockName(h, &local);
  api.Close(h);
  return local.PortHostOrder();
}

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    NetManager::Startup();
    // Records each reported state under the address of the object it came from, in order, so a
    // test can compare a whole life cycle afterwards.
    SetStateTraceObserver([this](const void* c, int state) { m_traces[c].push_back(state); });
  }
  void TearDown() override {
    // The observer captures this fixture, so it must be gone before the fixture is destroyed.
    SetStateTraceObserver(nullptr);
    NetManager::Shutdown();
  }
  // Pumps the manager and the relay until done, for at most two minutes: a mebibyte through the
  // faulty relay takes a few seconds, many times that on a machine loaded with Wine's programs
  // (twelve at once beside four busy processors, on eight: 7 to 44 s under Wine).
  bool PumpUntil(FaultyRelay& relay, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      int polled = NetManager::Instance()->Update();
      bool relayed = relay.Pump();
      if (polled == 0 && !relayed)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  std::map<const void*, std::vector<int>> m_traces;
};

TEST_F(Loopback, ConnectionCarriesAMebibyteEachWayThroughAFaultyRelay) {
  const std::string toServer = RandomBytes(1), toClient = RandomBytes(2);
  std::string atServer, atClient;
  bool serverEnded = false, clientEnded = false;
  std::uint16_t serverPort = FreeUdpPort();

  std::unique_ptr<Socket> server;
  Socket listener(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(listener.Create(), 0);
  listener.SetAcceptedCallback([&](Socket*, std::unique_ptr<Socket> s) {
    // The callback receives ownership; moving the socket to the outer variable is what keeps it
    // alive after this call. Its data callback is set here, before later pumping can bring data.
    server = std::move(s);
    server->SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
      // A zero-length call marks the end of the peer's data; the append below then adds nothing.
      if (n == 0)
        serverEnded = true;
      atServer.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
    });
    EXPECT_EQ(server->Send(toClient.data(), toClient.size()), static_cast<long>(toClient.size()));
  });
  listener.AttachToNetManager();
  ASSERT_EQ(listener.Listen(serverPort), 0);
  FaultyRelay relay(serverPort, 77);

  Socket client(SOCKET_MODE_RELIABLE_UDP);
  ASSERT_EQ(client.Create(), 0);
  client.SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
    if (n == 0)
      clientEnded = true;
    atClient.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
  });
  client.AttachToNetManager();
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", relay.Port())), RUDP_CONNECT_IN_PROGRESS);
  ASSERT_TRUE(PumpUntil(relay, [&] { return client.GetStatus() == 4; }));
  EXPECT_EQ(client.Send(toServer.data(), toServer.size()), static_cast<long>(toServer.size()));
  ASSERT_TRUE(PumpUntil(
      relay,
      [&] { return atServer.size() >= toServer.size() && atClient.size() >= toClient.size(); }))
      << atServer.size() << " " << atClient.size();
  // Compared through EXPECT_TRUE so that a mismatch does not print two mebibytes of binary data.
  EXPECT_TRUE(atServer == toServer);
  EXPECT_TRUE(atClient == toClient);
  EXPECT_GT(relay.dropped, 0);
  EXPECT_GT(relay.duplicated, 0);
  EXPECT_GT(relay.reordered, 0);

  // Only the client is closed by the test. The server follows on its own when the client's end
  // arrives, which is why its trace below runs through CLOSE_WAIT and LAST_ACK.
  client.Close();
  ASSERT_TRUE(PumpUntil(relay, [&] {
    return client.GetConnection()->GetState() == STATE_CLOSED &&
           server->GetConnection()->GetState() == STATE_CLOSED;
  }));
  EXPECT_TRUE(serverEnded);
  EXPECT_FALSE(clientEnded);
  std::vector<int> c = m_traces[client.GetConnection().get()];
  std::vector<int> s = m_traces[server->GetConnection().get()];
  // The closing states are read from the end of the trace: fourth from last FIN_WAIT_1, then one
  // state left unchecked, then TIME_WAIT and CLOSED. The size check must come first, since it
  // keeps c.size() - 4 from wrapping below zero.
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(c[c.size() - 4], STATE_FIN_WAIT_1);
  EXPECT_EQ(std::vector<int>(c.end() - 2, c.end()),
            (std::vector<int>{STATE_TIME_WAIT, STATE_CLOSED}));
  EXPECT_EQ(s, (std::vector<int>{STATE_CREATE, STATE_ESTABLISHED, STATE_CLOSE_WAIT, STATE_LAST_ACK,
                                 STATE_CLOSED}));
}

TEST_F(Loopback, SessionCarriesAMebibyteEachWayThroughAFaultyRelay) {
  const std::string toServer = RandomBytes(3), toClient = RandomBytes(4);
  std::string atServer, atClient;
  bool serverEnded = false;
  std::uint16_t serverPort = FreeUdpPort();

  std::unique_ptr<Socket> server;
  Socket listener(SOCKET_MODE_SESSION);
  ASSERT_EQ(listener.Create(), 0);
  listener.SetAcceptedCallback([&](Socket*, std::unique_ptr<Socket> s) {
    server = std::move(s);
    server->SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
      if (n == 0) {
        serverEnded = true;
        // Unlike in the connection test, the server is closed explicitly here when the end
        // arrives; the final wait needs both sides to reach status 7.
        server->Close();
      }
      atServer.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
    });
    EXPECT_EQ(server->Send(toClient.data(), toClient.size()), static_cast<long>(toClient.size()));
  });
  listener.AttachToNetManager();
  ASSERT_EQ(listener.Listen(kLoopback, serverPort), 0);
  FaultyRelay relay(serverPort, 78);

  Socket client(SOCKET_MODE_SESSION);
  ASSERT_EQ(client.Create(), 0);
  // Parameters gives a reference into the client's session, so these writes change what it offers
  // and must come before Connect. The listener is not configured here; the server later reporting
  // 1400 shows that the offered size was carried over.
  SessionParameters& offer = client.GetSession()->Parameters();
  offer.maxSegmentSize = 1400;
  offer.maxOutstanding = 24;
  offer.retransmissionTimeout = 100;
  offer.cumulativeAckTimeout = 20;
  client.SetDataCallback([&](Socket*, const std::uint8_t* b, int n) {
    atClient.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
  });
  client.AttachToNetManager();
  ASSERT_EQ(client.Connect(Endpoint("127.0.0.1", relay.Port())), 0);
  ASSERT_TRUE(PumpUntil(relay, [&] { return client.GetStatus() == 4; }));
  EXPECT_EQ(client.Send(toServer.data(), toServer.size()), static_cast<long>(toServer.size()));
  ASSERT_TRUE(PumpUntil(
      relay,
      [&] { return atServer.size() >= toServer.size() && atClient.size() >= toClient.size(); }))
      << atServer.size() << " " << atClient.size();
  EXPECT_TRUE(atServer == toServer);
  EXPECT_TRUE(atClient == toClient);
  EXPECT_EQ(server->GetSession()->Parameters().maxSegmentSize, 1400);

  EXPECT_EQ(client.Close(), 0);
  ASSERT_TRUE(
      PumpUntil(relay, [&] { return client.GetStatus() == 7 && server->GetStatus() == 7; }));
  EXPECT_TRUE(serverEnded);
}

}  // namespace
}  // namespace orvyn::net
