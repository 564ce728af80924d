/*
 * Exercises the address helpers on plain values, the system socket layer on real loopback sockets,
 * and the simulated network under a fake clock. The system tests bind to port 0 and read the
 * chosen port back with GetSockName, so no fixed port has to be free. Waits for a datagram, a
 * connection or the peer's end go through Poll in loops with a bounded number of rounds. Failures
 * are read from the thread's last socket error straight after the failing call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/sockets/net_clock.h"
#include "platform/sockets/simulated_network.h"
#include "platform/sockets/socket_address.h"
#include "platform/sockets/system_socket_api.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::platform {
namespace {

TEST(SocketAddress, HostOrderRoundTripAndDottedText) {
  SocketAddress a = SocketAddress::FromHostOrder(0x0A000001, 8080);
  EXPECT_EQ(a.family, 2);
  // The port is stored high byte first: 8080 is 0x1F90, so the bytes are 0x1F and 0x90.
  EXPECT_EQ(a.port[0], 0x1F);
  EXPECT_EQ(a.port[1], 0x90);
  EXPECT_EQ(a.address[0], 10);
  EXPECT_EQ(a.PortHostOrder(), 8080);
  EXPECT_EQ(a.AddressHostOrder(), 0x0A000001u);
  EXPECT_EQ(FormatDottedIPv4(0x0A000001), "10.0.0.1");
}

TEST(SocketAddress, OnlyTheStrictDottedFormParses) {
  struct Case {
    const char* text;
    // nullopt marks text that must be refused: a part above 255, too few or too many parts, a
    // leading zero, an empty part, a blank or a sign.
    std::optional<std::uint32_t> address;
  } cases[] = {
      {"192.168.1.2", 0xC0A80102u},      {"0.0.0.0", 0u},
      {"255.255.255.255", 0xFFFFFFFFu},  {"127.0.0.1", 0x7F000001u},
      {"256.1.1.1", std::nullopt},       {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},       {"01.2.3.4", std::nullopt},
      {"1.2.3.0004", std::nullopt},      {"1..2.3", std::nullopt},
      {"1.2.3.4 ", std::nullopt},        {" 1.2.3.4", std::nullopt},
      {"1.2.3.-4", std::nullopt},        {"", std::nullopt},
      {"example.invalid", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseDottedIPv4(c.text), c.address) << c.text;
}

TEST(SystemSocketApi, OversizeDatagramIsReportedAsTruncated) {
  SystemSocketApi api;
  SocketHandle rx = api.Open(1);
  SocketHandle tx = api.Open(1);
  ASSERT_NE(rx, INVALID_SOCKET_HANDLE);
  ASSERT_EQ(api.Bind(rx, SocketAddress::FromHostOrder(0x7F000001, 0)), 0);
  SocketAddress bound;
  ASSERT_EQ(api.GetSockName(rx, &bound), 0);
  std::uint8_t big[100] = {1, 2, 3};
  ASSERT_EQ(api.SendTo(tx, big, sizeof big, bound), 100);
  std::uint8_t small[10];
  bool truncated = false;
  long n = -1;
  // n stays -1 until the datagram arrives; the loop gives up after 1000 rounds, with a 1 ms sleep
  // after each poll that finds nothing ready.
  for (int i = 0; i < 1000 && n < 0; ++i) {
    std::vector<PollRequest> req(1);
    req[0].handle = rx;
    req[0].wantRead = true;
    if (api.Poll(req) > 0)
      n = api.ReceiveFrom(rx, small, sizeof small, nullptr, &truncated);
    else
      RealNetClock().Sleep(1);
  }
  EXPECT_EQ(n, 10);
  EXPECT_TRUE(truncated);
  // Needed before the next receive: the datagram is used up, its other 90 bytes are dropped with
  // it, and a blocking socket would wait for another that never comes.
  api.SetNonBlocking(rx);
  EXPECT_EQ(api.ReceiveFrom(rx, small, sizeof small, nullptr, &truncated), -1);
  EXPECT_EQ(GetLastSocketError(), WSAEWOULDBLOCK);
  api.Close(rx);
  api.Close(tx);
  EXPECT_EQ(api.Close(rx), -1);
  EXPECT_EQ(GetLastSocketError(), WSAENOTSOCK);
}

// Polls one handle until the wanted readiness shows, for at most ten seconds.
bool PollUntil(SocketApi& api, SocketHandle h, const std::function<bool(const PollRequest&)>& done,
               bool wantRead, bool wantWrite, bool wantError) {
  for (int i = 0; i < 10'000; ++i) {
    std::vector<PollRequest> req(1);
    req[0].handle = h;
    req[0].wantRead = wantRead;
    req[0].wantWrite = wantWrite;
    req[0].wantError = wantError;
    if (api.Poll(req) > 0 && done(req[0]))
      return true;
    RealNetClock().Sleep(1);
  }
  return false;
}

TEST(SystemSocketApi, NonBlockingConnectOutcomeShowsThroughPoll) {
  struct Case {
    bool listening;
    int pendingError;
  } cases[] = {{true, 0}, {false, WSAECONNREFUSED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listening ? "listening" : "refused");
    SystemSocketApi api;
    // A bound socket keeps the port taken; only the listening one accepts.
    SocketHandle server = api.Open(0);
    ASSERT_EQ(api.Bind(server, SocketAddress::FromHostOrder(0x7F000001, 0)), 0);
    if (c.listening) {
      ASSERT_EQ(api.Listen(server, 4), 0);
    }
    SocketAddress address;
    ASSERT_EQ(api.GetSockName(server, &address), 0);
    SocketHandle client = api.Open(0);
    ASSERT_EQ(api.SetNonBlocking(client), 0);
    // A loopback connect may finish at once, so WSAEWOULDBLOCK is expected only when the call does
    // not return 0.
    if (api.Connect(client, address) != 0) {
      EXPECT_EQ(GetLastSocketError(), WSAEWOULDBLOCK);
    }
    bool error = false;
    ASSERT_TRUE(PollUntil(
        api, client,
        [&](const PollRequest& r) {
          // Copied out because the request lives only inside PollUntil; a refused connect must set
          // it, a completed one must not.
          error = r.error;
          return r.writable || r.error;
        },
        false, true, true));
    EXPECT_EQ(error, c.pendingError != 0);
    EXPECT_EQ(api.GetPendingError(client), c.pendingError);
    api.Close(client);
    api.Close(server);
  }
}

TEST(SystemSocketApi, StreamCarriesBytesAndReportsThePeersEnd) {
  SystemSocketApi api;
  SocketHandle listener = api.Open(0);
  ASSERT_EQ(api.Bind(listener, SocketAddress::FromHostOrder(0x7F000001, 0)), 0);
  ASSERT_EQ(api.Listen(listener, 4), 0);
  ASSERT_EQ(api.SetNonBlocking(listener), 0);
  SocketAddress address;
  ASSERT_EQ(api.GetSockName(listener, &address), 0);
  // With no connection waiting, a blocking listener would hang here; the non-blocking one returns
  // at once.
  EXPECT_EQ(api.Accept(listener), INVALID_SOCKET_HANDLE);
  EXPECT_EQ(GetLastSocketError(), WSAEWOULDBLOCK);

  SocketHandle client = api.Open(0);
  // This blocking connect returns before Accept runs because the system completes the handshake
  // for a listening socket by itself and queues the connection.
  ASSERT_EQ(api.Connect(client, address), 0);
  ASSERT_TRUE(PollUntil(
      api, listener, [](const PollRequest& r) { return r.readable; }, true, false, false));
  SocketHandle accepted = api.Accept(listener);
  ASSERT_NE(accepted, INVALID_SOCKET_HANDLE);
  SocketAddress peer, local;
  ASSERT_EQ(api.GetPeerName(accepted, &peer), 0);
  ASSERT_EQ(api.GetSockName(client, &local), 0);
  EXPECT_TRUE(peer.SameAddressAndPort(local));

  const std::string sent = "bytes across the loopback";
  ASSERT_EQ(api.Send(client, sent.data(), sent.size()), static_cast<long>(sent.size()));
  std::string received;
  char buffer[64];
  // A stream keeps no message boundaries, so the 25 bytes may come in several pieces. A return of
  // 0 before then would mean an early end and fails the test.
  while (received.size() < sent.size()) {
    long n = api.Receive(accepted, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    received.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(received, sent);

  api.Close(client);
  // The peer's close makes the socket readable, and the receive then returns 0 instead of
  // blocking.
  ASSERT_TRUE(PollUntil(
      api, accepted, [](const PollRequest& r) { return r.readable; }, true, false, false));
  EXPECT_EQ(api.Receive(accepted, buffer, sizeof buffer), 0);
  api.Close(accepted);
  api.Close(listener);
}

TEST(SimulatedNetwork, DeliversAfterLatencyAndAppliesTheFilter) {
  // The test moves time itself through Advance, so the 50 ms latency passes without waiting.
  FakeNetClock clock;
  ScopedNetClock useClock(clock);
  SimulatedNetwork net;
  net.SetLatencyMs(50);
  int seen = 0;
  // The return value is the number of copies delivered: value 1 gives one, value 2 none and value
  // 3 two, hence 1, 3, 3 below.
  net.SetFilter([&](SimDatagram&) { return ++seen == 2 ? 0 : (seen == 3 ? 2 : 1); });
  SocketHandle a = net.Open(1), b = net.Open(1);
  ASSERT_EQ(net.Bind(b, SocketAddress::FromHostOrder(0, 7000)), 0);
  EXPECT_EQ(net.Bind(net.Open(1), SocketAddress::FromHostOrder(0, 7000)), -1);
  EXPECT_EQ(GetLastSocketError(), WSAEADDRINUSE);
  SocketAddress to = SocketAddress::FromHostOrder(0x7F000001, 7000);
  for (std::uint8_t v = 1; v <= 3; ++v)
    net.SendTo(a, &v, 1, to);
  std::uint8_t buf[4];
  EXPECT_EQ(net.ReceiveFrom(b, buf, sizeof buf, nullptr, nullptr), -1);
  clock.Advance(50);
  std::vector<std::uint8_t> got;
  SocketAddress from;
  for (long n; (n = net.ReceiveFrom(b, buf, sizeof buf, &from, nullptr)) > 0;)
    got.push_back(buf[0]);
  EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 3, 3}));
  EXPECT_EQ(from.AddressHostOrder(), 0x7F000001u);
  EXPECT_EQ(net.SentLog().size(), 3u);
  EXPECT_EQ(net.Open(0), INVALID_SOCKET_HANDLE);
}

}  // namespace
}  // namespace orvyn::platform
