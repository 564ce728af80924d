/*
 * Checks what the Socket front answers in each mode, above all for operations that the object it
 * holds does not offer. Create decides by mode whether the front holds a plain socket, a reliable
 * connection or a session, and the other calls depend on that object. A refusal is not one uniform
 * value: it may be -1, 0 or SOCKET_NOT_OFFERED, according to the method. Tests that need the
 * manager start it first and shut it down last.
 */
#include <gtest/gtest.h>

#include "net/socket/net_manager.h"
#include "net/socket/reliable_session.h"
#include "net/socket/reliable_udp_connection.h"
#include "net/socket/socket.h"
#include "net/socket/win_socket.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {
namespace {

// Create fails for mode 4 and leaves the front empty, but each call must still return its fixed
// answer. Status and counters give 0, while the others give -1 or -4096.
TEST(SocketFront, UnknownModeMakesNothingAndAnswersEveryOperation) {
  Socket s(4);
  EXPECT_EQ(s.Create(), -1);
  Socket other(0);
  Endpoint e("127.0.0.1", 9);
  char buf[4];
  SocketAddress from;
  // The calls run while this table is being filled, from top to bottom on the same front, so those
  // after the first also follow a failed Close. The loop below only compares results.
  struct Case {
    const char* what;
    long result;
    long expected;
  } cases[] = {
      {"Close", s.Close(), -1},
      {"GetHandle", static_cast<long>(s.GetHandle()), -4096},
      {"GetStatus", s.GetStatus(), 0},
      {"Bind", s.Bind(9), -4096},
      {"Listen", s.Listen(9), -1},
      {"Accept", s.Accept(other), -1},
      {"Connect", s.Connect(e), -1},
      {"Send", s.Send("x", 1), -1},
      {"Receive", s.Receive(buf, 4), -1},
      {"SendTo", s.SendTo("x", 1, e), -4096},
      {"ReceiveFrom", s.ReceiveFrom(buf, 4, &from), -4096},
      {"GetPeerName", s.GetPeerName(e), -1},
      {"GetSockName", s.GetSockName(e), -1},
      {"SetSendTimeout", s.SetSendTimeout(5), -1},
      {"SetReceiveTimeout", s.SetReceiveTimeout(5), -1},
      {"SetMulticastInterface", s.SetMulticastInterface("127.0.0.1"), -1},
      {"AttachToNetManager", s.AttachToNetManager(nullptr), -1},
      {"SetReceiveBufferSize", s.SetReceiveBufferSize(10), -1},
      {"SetConnectedCallback", s.SetConnectedCallback(nullptr), -1},
      {"SetDatagramCallback", s.SetDatagramCallback(nullptr), -4096},
      {"SetIdleTimeoutCallback", s.SetIdleTimeoutCallback(nullptr, 5), -1},
      {"GetReceiveCount", static_cast<long>(s.GetReceiveCount()), 0},
      {"GetSendRate", static_cast<long>(s.GetSendRate()), 0},
      {"GetLastSendTime", static_cast<long>(s.GetLastSendTime()), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, c.expected) << c.what;
  NetManager::Shutdown();
}

TEST(SocketFront, ReliableConnectionFrontRefusesSocketOnlyOperations) {
  NetManager::Startup();
  {
    // The inner block destroys the socket before the manager is shut down.
    Socket s(SOCKET_MODE_RELIABLE_UDP);
    ASSERT_EQ(s.Create(), 0);
    EXPECT_EQ(s.GetStatus(), 1);
    Endpoint e("127.0.0.1", 9);
    EXPECT_EQ(s.SendTo("x", 1, e), SOCKET_NOT_OFFERED);
    EXPECT_EQ(s.Bind(9), SOCKET_NOT_OFFERED);
    // Not offered here either, yet this setter answers -1 and not SOCKET_NOT_OFFERED; callers
    // cannot test for one value alone.
    EXPECT_EQ(s.SetSendTimeout(10), -1);
    EXPECT_EQ(s.GetHandle(), SOCKET_NOT_OFFERED);
    EXPECT_EQ(s.SetDatagramCallback(nullptr), SOCKET_NOT_OFFERED);
    EXPECT_EQ(s.SetPollCallback(nullptr), 0);
    EXPECT_EQ(s.Send("x", 1), -1);  // not established
  }
  NetManager::Shutdown();
}

TEST(SocketFront, MulticastInterfaceOnlyForUdp) {
  Socket tcp(SOCKET_MODE_TCP);
  ASSERT_EQ(tcp.Create(), 0);
  EXPECT_EQ(tcp.SetMulticastInterface("127.0.0.1"), -1);
  Socket udp(SOCKET_MODE_UDP);
  ASSERT_EQ(udp.Create(), 0);
  EXPECT_EQ(udp.SetMulticastInterface("127.0.0.1"), 0);
  // Text that is not an address gives the socket error code, unlike the -1 for a wrong mode.
  EXPECT_EQ(udp.SetMulticastInterface("not an address"), platform::WSAEINVAL);
  EXPECT_EQ(udp.SetSendTimeout(100), 0);
}

TEST(SocketFront, CreateAgainReplacesTheSocket) {
  Socket s(SOCKET_MODE_TCP);
  ASSERT_EQ(s.Create(), 0);
  // A weak pointer watches the first socket without keeping it alive. A shared one would hold it
  // and expired() could never become true.
  std::weak_ptr<WinSocket> first = s.GetWinSocket();
  ASSERT_EQ(s.Create(), 0);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(s.GetStatus(), WINSOCKET_CREATED);
}

// For each mode exactly one of the three getters returns an object. The test then releases a kind
// that is not held, closes, releases the held kind, and closes again.
TEST(SocketFront, EachModeHoldsItsOwnKindAndOnlyThatGetterAnswersIt) {
  NetManager::Startup();
  struct Case {
    int mode;
    bool socket;
    bool connection;
    bool session;
  };
  const Case cases[] = {
      {SOCKET_MODE_TCP, true, false, false},
      {SOCKET_MODE_UDP, true, false, false},
      {SOCKET_MODE_RELIABLE_UDP, false, true, false},
      {SOCKET_MODE_SESSION, false, false, true},
  };
  for (const Case& c : cases) {
    // The checks below do not print the mode themselves, so this adds it to their failure
    // messages.
    SCOPED_TRACE(c.mode);
    Socket s(c.mode);
    ASSERT_EQ(s.Create(), 0);
    EXPECT_EQ(s.GetWinSocket() != nullptr, c.socket);
    EXPECT_EQ(s.GetConnection() != nullptr, c.connection);
    EXPECT_EQ(s.GetSession() != nullptr, c.session);
    // Releasing another kind leaves the held one alone; releasing its own kind leaves none.
    if (!c.connection)
      s.SetConnection(nullptr);
    else
      s.SetWinSocket(nullptr);
    // Anything but -1 shows that the held object survived the release of the other kind.
    EXPECT_NE(s.Close(), -1);
    if (c.socket)
      s.SetWinSocket(nullptr);
    if (c.connection)
      s.SetConnection(nullptr);
    if (c.session)
      s.SetSession(nullptr);
    // With its object released, the front answers like one whose Create failed: -1 from Close and
    // status 0.
    EXPECT_EQ(s.Close(), -1);
    EXPECT_EQ(s.GetStatus(), 0);
  }
  NetManager::Shutdown();
}

}  // namespace
}  // namespace orvyn::net
