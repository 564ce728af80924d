/*
 * Checks how an endpoint, an IPv4 address and port plus a connection id, is compared, turned into
 * a key, classified as private, and filled from text or raw bytes. The helper At sets the id after
 * construction, since the constructor it uses takes only host and port.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/socket/endpoint.h"

namespace orvyn::net {
namespace {

Endpoint At(const char* dotted, std::uint16_t port, std::uint16_t id = 0) {
  Endpoint e(dotted, port);
  e.SetConnectionId(id);
  return e;
}

// The wildcard works one way: the object's own id 0 matches id 7, but an object with id 5 does not
// match id 0. Address and port must agree even when the id is 0.
TEST(Endpoint, MatchesTreatsOwnIdZeroAsWildcard) {
  EXPECT_TRUE(At("10.0.0.1", 80, 0).Matches(At("10.0.0.1", 80, 7)));
  EXPECT_TRUE(At("10.0.0.1", 80, 5).Matches(At("10.0.0.1", 80, 5)));
  EXPECT_FALSE(At("10.0.0.1", 80, 5).Matches(At("10.0.0.1", 80, 6)));
  EXPECT_FALSE(At("10.0.0.1", 80, 5).Matches(At("10.0.0.1", 80, 0)));
  EXPECT_FALSE(At("10.0.0.1", 80).Matches(At("10.0.0.1", 81)));
  EXPECT_FALSE(At("10.0.0.1", 80).Matches(At("10.0.0.2", 80)));
}

TEST(Endpoint, KeysSeparateIdsPortsAndAddresses) {
  EXPECT_EQ(At("10.0.0.1", 80, 2).GetKey() - At("10.0.0.1", 80, 1).GetKey(), 1u);
  EXPECT_NE(At("10.0.0.1", 80).GetKey(), At("10.0.0.1", 81).GetKey());
  // The byte-reversed address catches a key that mixes the address bytes without regard to their
  // order.
  for (std::uint16_t port : {0, 1, 80, 65535}) {
    EXPECT_NE(At("10.0.0.1", port).GetKey(), At("10.0.0.2", port).GetKey());
    EXPECT_NE(At("127.0.0.1", port).GetKey(), At("1.0.0.127", port).GetKey());
  }
}

TEST(Endpoint, PrivateRanges) {
  struct Case {
    const char* address;
    bool isPrivate;
  } cases[] = {
      {"10.0.0.1", true},    {"10.255.255.255", true}, {"172.16.0.1", true},
      {"172.31.0.1", true},  {"172.32.0.1", false},    {"172.15.0.1", false},
      {"192.168.4.4", true}, {"192.169.0.1", false},   {"169.254.1.1", true},
      {"8.8.8.8", false},    {"127.0.0.1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(At(c.address, 1).IsPrivate(), c.isPrivate) << c.address;
}

TEST(Endpoint, TextPortAndFailedResolution) {
  Endpoint e("10.0.0.1", 4242);
  EXPECT_EQ(e.ToText(), "10.0.0.1");
  EXPECT_EQ(e.GetPort(), 4242);
  EXPECT_EQ(e.Address().family, 2);
  e.SetConnectionId(9);
  // A host that cannot be resolved leaves the address record as it was; the id is reset. The
  // name is one no resolver takes (a label longer than names allow), so nothing is asked of the
  // network; an empty name would name this machine on Windows.
  e.SetFromText(std::string(300, 'a'), 99);
  EXPECT_EQ(e.ToText(), "10.0.0.1");
  EXPECT_EQ(e.GetPort(), 4242);
  EXPECT_EQ(e.ConnectionId(), 0);
  Endpoint local("localhost", 7);
  EXPECT_EQ(local.ToText(), "127.0.0.1");
  EXPECT_EQ(local.GetPort(), 7);
}

TEST(Endpoint, SetFromBytesCopiesAtMostTheRecord) {
  std::uint8_t bytes[20];
  for (int i = 0; i < 20; ++i)
    bytes[i] = static_cast<std::uint8_t>(i);
  Endpoint e;
  // The record takes 16 of the 20 bytes: the port begins at offset 2, the address at 4 and the
  // padding at 8, so zero[7] is byte 15. Bytes 16 to 19 are left out.
  e.SetFromBytes(bytes, sizeof bytes, 3);
  EXPECT_EQ(e.Address().port[0], 2);
  EXPECT_EQ(e.Address().address[3], 7);
  EXPECT_EQ(e.Address().zero[7], 15);
  EXPECT_EQ(e.ConnectionId(), 3);
  Endpoint copy;
  copy.SetAddress(e, 11);
  // The low 16 bits of the key hold the connection id, here 11 instead of 3; the bits above them
  // depend only on the copied address and port.
  EXPECT_EQ(copy.GetKey() & 0xFFFF, 11u);
  EXPECT_EQ(copy.GetKey() >> 16, e.GetKey() >> 16);
}

}  // namespace
}  // namespace orvyn::net
