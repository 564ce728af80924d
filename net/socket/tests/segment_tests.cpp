/*
 * Checks session segments as bytes and arithmetic, with no socket or clock involved. The tests
 * build segments, write them into buffers, read them back and compare exact values. In the layouts
 * checked here byte 0 holds the flag bits, byte 1 the header length, byte 2 the sequence number
 * and byte 3 the acknowledgement. Later bytes depend on the kind: listed numbers, session
 * parameters or payload.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/socket/session_segment.h"

namespace orvyn::net {
namespace {

// The kind depends on the length as well as the flags. With 0x40 in front, 5 bytes are invalid, 6
// are a bare acknowledgement and 7 carry data.
TEST(SessionSegment, Classification) {
  struct Case {
    std::uint8_t first;
    std::size_t count;
    SessionSegmentKind kind;
  } cases[] = {
      {0x80, 5, SEGMENT_INVALID}, {0x40, 5, SEGMENT_INVALID}, {0x88, 6, SEGMENT_SYN},
      {0xC0, 22, SEGMENT_SYN},    {0x48, 6, SEGMENT_NUL},     {0x60, 6, SEGMENT_EAK},
      {0x50, 6, SEGMENT_RST},     {0x00, 6, SEGMENT_INVALID}, {0x40, 6, SEGMENT_ACK},
      {0x40, 7, SEGMENT_DATA},    {0x07, 9, SEGMENT_INVALID},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b(c.count, 0);
    if (!b.empty())
      b[0] = c.first;
    // The cast makes the flags print as a number, not a character. std::hex stays in force, so a
    // count of 22 is shown as 16.
    EXPECT_EQ(ClassifySegment(b.data(), b.size()), c.kind)
        << std::hex << int(c.first) << " " << c.count;
  }
}

// The circle has 255 values, 0 to 254, so 254 is followed by 0 and not by 255.
TEST(SessionSegment, SequenceArithmeticModulo255) {
  EXPECT_EQ(SequenceSuccessor(254), 0);
  EXPECT_EQ(SequenceSuccessor(0), 1);
  // A number is newer when it lies 1 to 126 steps ahead. 10 is 15 steps past 250 and so newer;
  // from 4, 130 is 126 steps ahead and newer, but 131 is 127 ahead and not.
  struct Case {
    int x, y;
    bool newer;
  } cases[] = {{10, 250, true}, {250, 10, false}, {5, 4, true},   {4, 5, false},
               {4, 4, false},   {131, 4, false},  {130, 4, true}, {120, 4, true}};
  for (const Case& c : cases)
    EXPECT_EQ(SequenceNewer(c.x, c.y), c.newer) << c.x << " vs " << c.y;
}

TEST(SessionSegment, EakWireLayout) {
  const std::uint8_t list[] = {7, 9};
  EakSegment eak(11, 5, list, 2, false);
  EXPECT_EQ(eak.WireLength(), 8u);
  // The 0xEE fill makes a byte that WriteSegment leaves untouched show up in the comparison.
  std::vector<std::uint8_t> buf(8, 0xEE);
  ASSERT_TRUE(eak.WriteSegment(buf.data(), buf.size()));
  EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.begin() + 6),
            (std::vector<std::uint8_t>{0x60, 0x08, 11, 0x05, 0x07, 0x09}));
  // One byte short of the wire length is refused. The read-back below uses the same buffer, so the
  // list must survive the refused call.
  EXPECT_FALSE(eak.WriteSegment(buf.data(), 7));
  EakSegment back(buf.data(), buf.size());
  EXPECT_EQ(back.List().Size(), 2u);
  EXPECT_EQ(back.List().Data()[1], 9);
}

TEST(SessionSegment, SynWithDefaultsRoundTrips) {
  SessionParameters defaults;
  SynSegment syn(200, defaults);
  std::vector<std::uint8_t> buf(22, 0);
  ASSERT_TRUE(syn.WriteSegment(buf.data(), buf.size()));
  EXPECT_EQ(buf[0], 0x80);
  EXPECT_EQ(buf[1], 22);
  EXPECT_EQ(buf[2], 200);
  EXPECT_EQ(buf[4], 0x10);  // version 1 in the high four bits
  EXPECT_EQ(buf[5], 3);
  EXPECT_EQ(buf[6], 1);
  // Two-byte fields go high byte first: 0x04 then 0x00 is 1024, and the others are 600, 300 and
  // 2000.
  struct Field {
    int offset;
    int value;
  } fields[] = {{8, 0x0400}, {10, 0x0258}, {12, 0x012C}, {14, 0x07D0}};
  for (const Field& f : fields)
    EXPECT_EQ((buf[f.offset] << 8) | buf[f.offset + 1], f.value) << f.offset;
  EXPECT_EQ(buf[16], 0);
  EXPECT_EQ(buf[17], 3);
  SynSegment back(buf.data(), buf.size());
  EXPECT_TRUE(back.ParametersAcceptable());
  // Both values differ from the defaults, so the checks tell what ApplyTo overwrites from what it
  // leaves alone: the local receive limit is not taken from the peer.
  SessionParameters p;
  p.maxSegmentSize = 1;
  p.localReceiveLimit = 7;
  back.ApplyTo(p);
  EXPECT_EQ(p.maxSegmentSize, 1024);
  EXPECT_EQ(p.nullSegmentTimeout, 2000);
  EXPECT_EQ(p.localReceiveLimit, 7);
}

// Each refused row breaks one value and keeps the rest at the defaults. A maximum segment size of
// 6 would be used up by the header, leaving no room for payload.
TEST(SessionSegment, PeerParametersOutOfRangeAreRefused) {
  struct Case {
    const char* what;
    int mss, rto, cumAck, nul;
    bool ok;
  } cases[] = {
      {"defaults", 1024, 600, 300, 2000, true},
      {"mss 8192", 8192, 600, 300, 2000, true},
      {"mss 0", 0, 600, 300, 2000, false},
      {"mss 8193", 8193, 600, 300, 2000, false},
      {"mss of a bare header", 6, 600, 300, 2000, false},
      {"zero retransmission", 1024, 0, 300, 2000, false},
      {"zero cumulative", 1024, 600, 0, 2000, false},
      {"zero null", 1024, 600, 300, 0, false},
  };
  for (const Case& c : cases) {
    SessionParameters p;
    p.maxSegmentSize = c.mss;
    p.retransmissionTimeout = c.rto;
    p.cumulativeAckTimeout = c.cumAck;
    p.nullSegmentTimeout = c.nul;
    EXPECT_EQ(SynSegment(1, p).ParametersAcceptable(), c.ok) << c.what;
  }
}

TEST(SessionSegment, ClonesFollowTheirKindsRules) {
  const std::uint8_t bytes[] = {1, 2, 3};
  DataSegment data(4, 0, bytes, 3, false);
  data.m_controlBits = 0;  // as if the ACK bit had been cleared
  auto copy = data.Clone();
  EXPECT_TRUE(copy->HasAck());
  // The constructor was given 0, yet the copy carries 255, which lies outside the 0 to 254 circle.
  EXPECT_EQ(copy->m_acknowledgement, 255);
  EXPECT_EQ(copy->WireLength(), 9u);

  SynSegment syn(9, SessionParameters{});
  // A copied SYN loses the acknowledgement set here: both the flag and the number are gone.
  syn.SetAck(77);
  auto synCopy = syn.Clone();
  EXPECT_EQ(synCopy->m_controlBits, 0x80);
  EXPECT_EQ(synCopy->m_acknowledgement, 0);
  EXPECT_EQ(synCopy->WireLength(), 22u);

  RstSegment rst(12);
  rst.SetAck(3);
  auto rstCopy = rst.Clone();
  EXPECT_EQ(rstCopy->m_sequence, 12);
  EXPECT_EQ(rstCopy->m_acknowledgement, 0);
  EXPECT_EQ(rstCopy->Kind(), SEGMENT_RST);

  std::vector<std::uint8_t> wire(9, 0);
  DataSegment owned(4, 2, bytes, 3, true);
  ASSERT_TRUE(owned.WriteSegment(wire.data(), wire.size()));
  // Six header bytes come first, with sequence 4 and acknowledgement 2, then the three payload
  // bytes, nine in all.
  EXPECT_EQ(wire, (std::vector<std::uint8_t>{0x40, 6, 4, 2, 0, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace orvyn::net
