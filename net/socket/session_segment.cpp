/*
 * Builds, parses, copies and writes the segments of a reliable session. ClassifySegment tells the
 * kind of received bytes, and the matching type's constructor reads them, viewing a payload or
 * list in place. Clone makes a copy that owns its bytes. WriteSegment fills the caller's buffer,
 * with 16-bit values high byte first. The wire length of a segment built from values includes two
 * bytes that WriteSegment leaves as they were in the buffer.
 */
#include "net/socket/session_segment.h"

#include <cstring>

namespace orvyn::net {

// The order of the tests matters, as other kinds can carry the ACK bit too: control bits 0x60 must
// give EAK before ACK is looked at.
SessionSegmentKind ClassifySegment(const std::uint8_t* bytes, std::size_t count) {
  if (bytes == nullptr || count < SEGMENT_HEADER_SIZE)
    return SEGMENT_INVALID;
  std::uint8_t c = bytes[0];
  if (c & CONTROL_SYN)
    return SEGMENT_SYN;
  if (c & CONTROL_NUL)
    return SEGMENT_NUL;
  if (c & CONTROL_EAK)
    return SEGMENT_EAK;
  if (c & CONTROL_RST)
    return SEGMENT_RST;
  if (!(c & CONTROL_ACK))
    return SEGMENT_INVALID;
  // Length alone separates these two: 0x40 with 6 bytes is an ACK, with 7 bytes it is DATA. A DATA
  // segment written without payload therefore reads back as an ACK.
  return count == SEGMENT_HEADER_SIZE ? SEGMENT_ACK : SEGMENT_DATA;
}

// A smaller x counts as newer when the gap shows a wrap: 2 against 250 gives a gap of 248, above
// 127, so 2 is newer. Equal numbers give false.
bool SequenceNewer(int x, int y) {
  int d = x - y;
  return (d > 0 && d < 127) || (y > x && y - x > 127);
}

SessionSegment::SessionSegment(const std::uint8_t* bytes, std::size_t count) {
  if (count >= 4) {
    m_controlBits = bytes[0];
    m_headerLength = bytes[1];
    m_sequence = bytes[2];
    m_acknowledgement = bytes[3];
  }
}

void SessionSegment::WriteFirstFour(std::uint8_t* buffer) const {
  buffer[0] = m_controlBits;
  buffer[1] = m_headerLength;
  buffer[2] = m_sequence;
  buffer[3] = m_acknowledgement;
}

bool SessionSegment::WriteSegment(std::uint8_t* buffer, std::size_t capacity) const {
  if (capacity < WireLength())
    return false;
  WriteFirstFour(buffer);
  return true;
}

namespace {
// Copies of DATA, ACK and EAK segments always carry the ACK bit; 255 stands for "none received".
void CopyWithAck(const SessionSegment& from, SessionSegment& to) {
  to.m_sequence = from.m_sequence;
  to.m_controlBits = static_cast<std::uint8_t>(from.m_controlBits | CONTROL_ACK);
  // SequenceSuccessor does not yield 255, so the mark cannot collide with a number it produced.
  to.m_acknowledgement = from.HasAck() ? from.m_acknowledgement : 255;
}
}  // namespace

DataSegment::DataSegment(std::uint8_t sequence, std::uint8_t acknowledgement,
                         const std::uint8_t* bytes, std::size_t count, bool copy) {
  m_controlBits = CONTROL_ACK;
  m_headerLength = SEGMENT_HEADER_SIZE;
  m_sequence = sequence;
  m_acknowledgement = acknowledgement;
  if (copy)
    m_payload.Own(bytes, count);
  else
    m_payload.View(bytes, count);
}

DataSegment::DataSegment(const std::uint8_t* bytes, std::size_t count)
    : SessionSegment(bytes, count) {
  // The payload starts at byte 6 whatever header length the bytes declare. It points into the
  // received buffer, which must outlive this segment.
  if (count >= SEGMENT_HEADER_SIZE)
    m_payload.View(bytes + SEGMENT_HEADER_SIZE, count - SEGMENT_HEADER_SIZE);
}

std::unique_ptr<SessionSegment> DataSegment::Clone() const {
  std::unique_ptr<DataSegment> c(new DataSegment());
  CopyWithAck(*this, *c);
  // WriteSegment places the payload at this offset, and a received segment may have declared
  // another one.
  c->m_headerLength = SEGMENT_HEADER_SIZE;
  c->m_retransmissionCount = m_retransmissionCount;
  c->m_payload.Own(m_payload.Data(), m_payload.Size());
  return c;
}

bool DataSegment::WriteSegment(std::uint8_t* buffer, std::size_t capacity) const {
  if (capacity < WireLength())
    return false;
  WriteFirstFour(buffer);
  if (m_payload.Size() > 0)
    std::memcpy(buffer + m_headerLength, m_payload.Data(), m_payload.Size());
  return true;
}

// The casts keep only the low bits, so counts must fit in 8 bits and the segment size and
// time-outs in 16: a time-out of 70000 would go out as 4464.
SynSegment::SynSegment(std::uint8_t sequence, const SessionParameters& p) {
  m_controlBits = CONTROL_SYN;
  m_headerLength = SYN_SEGMENT_SIZE;
  m_sequence = sequence;
  m_acknowledgement = 0;
  m_version = 1;
  m_optionFlags = 1;
  m_maxOutstanding = static_cast<std::uint8_t>(p.maxOutstanding);
  m_maxSegmentSize = static_cast<std::uint16_t>(p.maxSegmentSize);
  m_retransmissionTimeout = static_cast<std::uint16_t>(p.retransmissionTimeout);
  m_cumulativeAckTimeout = static_cast<std::uint16_t>(p.cumulativeAckTimeout);
  m_nullSegmentTimeout = static_cast<std::uint16_t>(p.nullSegmentTimeout);
  m_maxRetransmissions = static_cast<std::uint8_t>(p.maxRetransmissions);
  m_maxCumulativeAcks = static_cast<std::uint8_t>(p.maxCumulativeAcks);
  m_maxOutOfSequence = static_cast<std::uint8_t>(p.maxOutOfSequence);
  m_maxAutoReset = static_cast<std::uint8_t>(p.maxAutoReset);
}

SynSegment::SynSegment(const std::uint8_t* b, std::size_t count) : SessionSegment(b, count) {
  // Too short for the parameters, so the defaults from the class stay in place.
  if (count < 20)
    return;
  // The version sits in the high four bits, so 0x10 reads as 1; WriteSegment shifts it back.
  m_version = static_cast<std::uint8_t>(b[4] >> 4);
  m_maxOutstanding = b[5];
  m_optionFlags = b[6];
  m_maxSegmentSize = static_cast<std::uint16_t>((b[8] << 8) | b[9]);
  m_retransmissionTimeout = static_cast<std::uint16_t>((b[10] << 8) | b[11]);
  m_cumulativeAckTimeout = static_cast<std::uint16_t>((b[12] << 8) | b[13]);
  m_nullSegmentTimeout = static_cast<std::uint16_t>((b[14] << 8) | b[15]);
  m_maxRetransmissions = b[16];
  m_maxCumulativeAcks = b[17];
  m_maxOutOfSequence = b[18];
  m_maxAutoReset = b[19];
}

std::unique_ptr<SessionSegment> SynSegment::Clone() const {
  // The copy constructor carries the parameters and the retransmission count. The control bits are
  // then set back to SYN alone, dropping an ACK bit added by SetAck.
  std::unique_ptr<SynSegment> c(new SynSegment(*this));
  c->m_controlBits = CONTROL_SYN;
  c->m_headerLength = SYN_SEGMENT_SIZE;
  c->m_acknowledgement = 0;
  return c;
}

bool SynSegment::WriteSegment(std::uint8_t* b, std::size_t capacity) const {
  if (capacity < WireLength())
    return false;
  WriteFirstFour(b);
  b[4] = static_cast<std::uint8_t>(m_version << 4);
  b[5] = m_maxOutstanding;
  b[6] = m_optionFlags;
  b[7] = 0;
  b[8] = static_cast<std::uint8_t>(m_maxSegmentSize >> 8);
  b[9] = static_cast<std::uint8_t>(m_maxSegmentSize);
  b[10] = static_cast<std::uint8_t>(m_retransmissionTimeout >> 8);
  b[11] = static_cast<std::uint8_t>(m_retransmissionTimeout);
  b[12] = static_cast<std::uint8_t>(m_cumulativeAckTimeout >> 8);
  b[13] = static_cast<std::uint8_t>(m_cumulativeAckTimeout);
  b[14] = static_cast<std::uint8_t>(m_nullSegmentTimeout >> 8);
  b[15] = static_cast<std::uint8_t>(m_nullSegmentTimeout);
  b[16] = m_maxRetransmissions;
  b[17] = m_maxCumulativeAcks;
  b[18] = m_maxOutOfSequence;
  b[19] = m_maxAutoReset;
  return true;
}

void SynSegment::ApplyTo(SessionParameters& p) const {
  p.maxSegmentSize = m_maxSegmentSize;
  p.maxOutstanding = m_maxOutstanding;
  p.maxRetransmissions = m_maxRetransmissions;
  p.maxCumulativeAcks = m_maxCumulativeAcks;
  p.maxOutOfSequence = m_maxOutOfSequence;
  p.maxAutoReset = m_maxAutoReset;
  p.nullSegmentTimeout = m_nullSegmentTimeout;
  p.retransmissionTimeout = m_retransmissionTimeout;
  p.cumulativeAckTimeout = m_cumulativeAckTimeout;
}

// Sizes 7 to 8192 pass, 6 and 8193 fail. The count limits are not looked at, so zero is accepted
// there.
bool SynSegment::ParametersAcceptable() const {
  // A segment must hold at least one byte after its 6-byte header.
  return m_maxSegmentSize > SEGMENT_HEADER_SIZE && m_maxSegmentSize <= MAX_SEGMENT_SIZE_LIMIT &&
         m_retransmissionTimeout != 0 && m_cumulativeAckTimeout != 0 && m_nullSegmentTimeout != 0;
}

AckSegment::AckSegment(std::uint8_t sequence, std::uint8_t acknowledgement) {
  m_controlBits = CONTROL_ACK;
  m_headerLength = SEGMENT_HEADER_SIZE;
  m_sequence = sequence;
  m_acknowledgement = acknowledgement;
}

std::unique_ptr<SessionSegment> AckSegment::Clone() const {
  auto c = std::make_unique<AckSegment>(m_sequence, 0);
  CopyWithAck(*this, *c);
  return c;
}

EakSegment::EakSegment(std::uint8_t sequence, std::uint8_t acknowledgement,
                       const std::uint8_t* list, std::size_t count, bool copy) {
  m_controlBits = CONTROL_EAK | CONTROL_ACK;
  // Three entries give a header length of 9. The field is one byte, so a list may have at most 249
  // entries.
  m_headerLength = static_cast<std::uint8_t>(SEGMENT_HEADER_SIZE + count);
  m_sequence = sequence;
  m_acknowledgement = acknowledgement;
  if (copy)
    m_list.Own(list, count);
  else
    m_list.View(list, count);
}

EakSegment::EakSegment(const std::uint8_t* bytes, std::size_t count)
    : SessionSegment(bytes, count) {
  // The list begins right after the four common bytes, so a 9-byte segment has its entries in
  // bytes 4 to 6.
  if (count >= SEGMENT_HEADER_SIZE)
    m_list.View(bytes + 4, count - SEGMENT_HEADER_SIZE);
}

std::unique_ptr<SessionSegment> EakSegment::Clone() const {
  std::unique_ptr<EakSegment> c(new EakSegment());
  CopyWithAck(*this, *c);
  c->m_list.Own(m_list.Data(), m_list.Size());
  c->m_headerLength = static_cast<std::uint8_t>(SEGMENT_HEADER_SIZE + m_list.Size());
  return c;
}

bool EakSegment::WriteSegment(std::uint8_t* buffer, std::size_t capacity) const {
  if (capacity < WireLength())
    return false;
  WriteFirstFour(buffer);
  if (m_list.Size() > 0)
    std::memcpy(buffer + 4, m_list.Data(), m_list.Size());
  return true;
}

RstSegment::RstSegment(std::uint8_t sequence) {
  m_controlBits = CONTROL_RST;
  m_sequence = sequence;
}

// The control bits are copied, so an ACK bit set by SetAck stays, while the acknowledgement itself
// starts again at 0.
std::unique_ptr<SessionSegment> RstSegment::Clone() const {
  auto c = std::make_unique<RstSegment>(m_sequence);
  c->m_controlBits = m_controlBits;
  c->m_acknowledgement = 0;
  return c;
}

NulSegment::NulSegment(std::uint8_t sequence) {
  m_controlBits = CONTROL_NUL;
  m_sequence = sequence;
}

// Works like RstSegment::Clone; the retransmission count is not copied and starts at 0.
std::unique_ptr<SessionSegment> NulSegment::Clone() const {
  auto c = std::make_unique<NulSegment>(m_sequence);
  c->m_controlBits = m_controlBits;
  c->m_acknowledgement = 0;
  return c;
}

}  // namespace orvyn::net
