#include <gtest/gtest.h>

#include <cerrno>

#include "platform/sockets/net_clock.h"
#include "platform/sockets/posix_socket_api.h"
#include "platform/sockets/simulated_network.h"
#include "platform/sockets/socket_address.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::platform {
namespace {

TEST(WinsockErrors, ErrnoMapsOntoWinsockNumbers) {
  struct Case {
    int errnoValue;
    int winsock;
  } cases[] = {
      {0, 0},
      {EWOULDBLOCK, 10035},
      {EINPROGRESS, 10035},
      {ECONNRESET, 10054},
      {ECONNREFUSED, 10061},
      {ETIMEDOUT, 10060},
      {ENOTCONN, 10057},
      {EINVAL, 10022},
      {ENOTSOCK, 10038},
      {EADDRINUSE, 10048},
      {EMSGSIZE, 10040},
      {ENOENT, WSA_UNMAPPED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WinsockErrorFromErrno(c.errnoValue), c.winsock) << c.errnoValue;
}

TEST(SocketAddress, HostOrderRoundTripAndDottedText) {
  SocketAddress a = SocketAddress::FromHostOrder(0x0A000001, 8080);
  EXPECT_EQ(a.family, 2);
  EXPECT_EQ(a.port[0], 0x1F);
  EXPECT_EQ(a.port[1], 0x90);
  EXPECT_EQ(a.address[0], 10);
  EXPECT_EQ(a.PortHostOrder(), 8080);
  EXPECT_EQ(a.AddressHostOrder(), 0x0A000001u);
  EXPECT_EQ(FormatDottedIPv4(0x0A000001), "10.0.0.1");
  EXPECT_EQ(ParseDottedIPv4("192.168.1.2"), 0xC0A80102u);
  EXPECT_FALSE(ParseDottedIPv4("example.invalid").has_value());
}

TEST(PosixSocketApi, OversizeDatagramIsReportedAsTruncated) {
  PosixSocketApi api;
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
  api.SetNonBlocking(rx);
  EXPECT_EQ(api.ReceiveFrom(rx, small, sizeof small, nullptr, &truncated), -1);
  EXPECT_EQ(GetLastSocketError(), WSAEWOULDBLOCK);
  api.Close(rx);
  api.Close(tx);
  EXPECT_EQ(api.Close(rx), -1);
  EXPECT_EQ(GetLastSocketError(), WSAENOTSOCK);
}

TEST(SimulatedNetwork, DeliversAfterLatencyAndAppliesTheFilter) {
  FakeNetClock clock;
  ScopedNetClock useClock(clock);
  SimulatedNetwork net;
  net.SetLatencyMs(50);
  int seen = 0;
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
