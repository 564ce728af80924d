/*
 * Checks the seven-byte packet header in both directions: type, sequence, acknowledgement, then
 * connection id and payload length with the high byte first. DecodePacket returns a null holder
 * for a datagram it refuses, and the cases show which fields it judges and where the limits lie.
 * The sequence window arithmetic is tested at its wrap from 63 to 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/socket/reliable_udp_packet.h"

namespace orvyn::net {
namespace {

const SocketAddress kSource = SocketAddress::FromHostOrder(0x7F000001, 4000);

TEST(ReliableUdpPacket, EncodesBigEndianHeaderAndPayload) {
  ReliableUdpPacket p;
  p.type = PACKET_DATA;
  p.sequence = 63;
  p.acknowledgement = 5;
  p.connectionId = 0xABCD;
  p.payloadLength = 3;
  p.payload[0] = 'a';
  p.payload[1] = 'b';
  p.payload[2] = 'c';
  EXPECT_EQ(EncodePacket(p),
            (std::vector<std::uint8_t>{4, 63, 5, 0xAB, 0xCD, 0, 3, 'a', 'b', 'c'}));
  p.type = PACKET_ACK;
  p.payloadLength = 0;
  EXPECT_EQ(EncodePacket(p).size(), 7u);
}

// The declared length must equal the number of bytes after the header, neither more nor less.
// Payload bytes are held to 63 in ACK and NAK packets, where they are lists of sequence numbers;
// the same 255 is accepted in DATA.
TEST(ReliableUdpPacket, DecodeAcceptsOnlyWellFormedDatagrams) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"header only, length 0", {4, 0, 0, 0, 1, 0, 0}, true},
      {"7 bytes declaring 1", {4, 0, 0, 0, 1, 0, 1}, false},
      {"10 bytes declaring 3", {4, 0, 0, 0, 1, 0, 3, 1, 2, 3}, true},
      {"10 bytes declaring 2", {4, 0, 0, 0, 1, 0, 2, 1, 2, 3}, false},
      {"6 bytes", {4, 0, 0, 0, 1, 0}, false},
      {"empty", {}, false},
      {"sequence 64", {4, 64, 0, 0, 1, 0, 0}, false},
      {"acknowledgement 200", {2, 0, 200, 0, 1, 0, 0}, false},
      {"ACK list entry 63", {2, 0, 0, 0, 1, 0, 1, 63}, true},
      {"ACK list entry 64", {2, 0, 0, 0, 1, 0, 1, 64}, false},
      {"NAK list entry 255", {3, 0, 0, 0, 1, 0, 2, 1, 255}, false},
      {"DATA bytes above 63 are user bytes", {4, 0, 0, 0, 1, 0, 1, 255}, true},
      {"unknown type is carried", {9, 1, 2, 0, 1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    PacketHolder p = DecodePacket(c.bytes.data(), c.bytes.size(), kSource);
    EXPECT_EQ(p != nullptr, c.accepted) << c.what;
  }
}

TEST(ReliableUdpPacket, DecodeRefusesPayloadsAboveTheLimit) {
  for (std::size_t length : {1393u, 1394u, 65535u}) {
    // 1393 is 0x0571, written as 5 and 0x71, and with the header makes a datagram of 1400 bytes.
    // The declared length is right in each case, so only the limit can cause a refusal.
    std::vector<std::uint8_t> d(7 + length, 0);
    d[0] = PACKET_DATA;
    d[5] = static_cast<std::uint8_t>(length >> 8);
    d[6] = static_cast<std::uint8_t>(length);
    EXPECT_EQ(DecodePacket(d.data(), d.size(), kSource) != nullptr, length <= 1393) << length;
  }
}

TEST(ReliableUdpPacket, DecodeFillsTheRecordAndItsSourceEndpoint) {
  std::vector<std::uint8_t> d{1, 7, 62, 0x12, 0x34, 0, 0};
  PacketHolder p = DecodePacket(d.data(), d.size(), kSource);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->type, PACKET_SYNACK);
  EXPECT_EQ(p->sequence, 7);
  EXPECT_EQ(p->acknowledgement, 62);
  EXPECT_EQ(p->connectionId, 0x1234);
  EXPECT_EQ(p->endpoint.ConnectionId(), 0x1234);
  EXPECT_EQ(p->endpoint.GetPort(), 4000);
  EXPECT_EQ(EncodePacket(*p), d);
}

TEST(ReliableUdpPacket, TypeNamesAndWindowArithmetic) {
  const char* names[] = {"SYN", "SYNACK", "ACK", "NAK", "DATA", "FIN"};
  for (int t = 0; t < 6; ++t)
    EXPECT_STREQ(ReliableUdpPacketTypeName(t), names[t]);
  EXPECT_EQ(ReliableUdpPacketTypeName(6), nullptr);
  // The window includes a and excludes b, and may run past 63: from 60 to 2 it holds 60, 61, 62,
  // 63, 0 and 1. Equal bounds give an empty window, not a full one.
  struct Case {
    int x, a, b;
    bool inside;
  } cases[] = {
      {5, 3, 10, true},  {10, 3, 10, false}, {3, 3, 10, true},
      {2, 3, 10, false}, {63, 60, 2, true},  {0, 60, 2, true},
      {2, 60, 2, false}, {59, 60, 2, false}, {5, 5, 5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InWindow(c.x, c.a, c.b), c.inside) << c.x << " in [" << c.a << "," << c.b << ")";
}

}  // namespace
}  // namespace orvyn::net
