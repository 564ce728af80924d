/*
 * Feeds 20000 pseudo-random datagrams, some patched to be well formed, through the packet decoder
 * and the session segment classifier. What DecodePacket accepts must encode back to the same
 * bytes; segments of the kinds handled below are parsed, cloned and written into a scratch buffer.
 * The fixed seed gives the same inputs on each run.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "net/socket/reliable_udp_packet.h"
#include "net/socket/session_segment.h"

namespace orvyn::net {
namespace {

// Random and mutated datagrams through both decoders; the sanitizer builds catch any over-read.
TEST(DecodeFuzz, RandomDatagramsNeverReadPastTheirBytes) {
  std::mt19937 rng(20261214);
  const SocketAddress source = SocketAddress::FromHostOrder(0x7F000001, 1);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::size_t length = rng() % 64;
    if (i % 10 == 0)
      length = 7 + rng() % 1500;
    // Exact-size heap buffers, so reading one byte too far is caught.
    std::vector<std::uint8_t> d(length);
    for (auto& b : d)
      b = static_cast<std::uint8_t>(rng());
    // Random bytes seldom agree with their own length field, so even rounds get a matching one,
    // and masking with 63 brings sequence and acknowledgement into 0 to 63. Rounds with i % 10 ==
    // 0 are even too: their payloads reach 1499 bytes and so cross the decoder's limit.
    if (length >= 7 && i % 2 == 0) {
      std::size_t declared = length - 7;
      d[5] = static_cast<std::uint8_t>(declared >> 8);
      d[6] = static_cast<std::uint8_t>(declared);
      d[1] &= 63;
      d[2] &= 63;
    }
    if (PacketHolder p = DecodePacket(d.data(), d.size(), source)) {
      ++accepted;
      EXPECT_LE(p->payloadLength, MAX_PACKET_PAYLOAD);
      EXPECT_LT(p->sequence, 64);
      EXPECT_EQ(EncodePacket(*p), d);
    }
    SessionSegmentKind kind = ClassifySegment(d.data(), d.size());
    std::vector<std::uint8_t> out(8192);
    switch (kind) {
      case SEGMENT_DATA: {
        DataSegment s(d.data(), d.size());
        EXPECT_EQ(s.Payload().Size(), d.size() - 6);
        s.Clone()->WriteSegment(out.data(), out.size());
        break;
      }
      case SEGMENT_EAK: {
        EakSegment s(d.data(), d.size());
        EXPECT_EQ(s.List().Size(), d.size() - 6);
        s.Clone()->WriteSegment(out.data(), out.size());
        break;
      }
      case SEGMENT_SYN: {
        SynSegment s(d.data(), d.size());
        s.ParametersAcceptable();
        s.Clone()->WriteSegment(out.data(), out.size());
        break;
      }
      default:
        break;
    }
  }
  // Keeps the checks above from passing only because nothing was accepted.
  EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace orvyn::net
