/*
 * Defines the segments exchanged by a reliable session and the parameters that a SYN carries.
 * SessionSegment holds the four leading header fields and the retransmission count, and each final
 * type reports its own kind and wire length. A segment is built either from values or from
 * received bytes, and in the second case a payload or list points into the receive buffer until it
 * is cloned. To write one, provide WireLength bytes of room and call WriteSegment.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvyn::net {

// These numbers are results of ClassifySegment; the wire carries control bits instead.
enum SessionSegmentKind : int {
  SEGMENT_DATA = 0,
  SEGMENT_SYN = 1,
  SEGMENT_ACK = 2,
  SEGMENT_EAK = 3,
  SEGMENT_RST = 4,
  SEGMENT_NUL = 5,
  SEGMENT_INVALID = 6,
};

// The bits can be combined: an EAK is built with 0x20 and 0x40, which makes 0x60.
inline constexpr std::uint8_t CONTROL_SYN = 0x80;
inline constexpr std::uint8_t CONTROL_ACK = 0x40;
inline constexpr std::uint8_t CONTROL_EAK = 0x20;
inline constexpr std::uint8_t CONTROL_RST = 0x10;
inline constexpr std::uint8_t CONTROL_NUL = 0x08;

inline constexpr std::size_t SEGMENT_HEADER_SIZE = 6;
// Four common bytes, 16 for the parameters and two that SynSegment does not fill.
inline constexpr std::size_t SYN_SEGMENT_SIZE = 22;
// Numbers run from 0 to 254, which leaves 255 free as the mark for no acknowledgement.
inline constexpr int SESSION_SEQUENCE_SPACE = 255;
inline constexpr int MAX_SEGMENT_SIZE_LIMIT = 8192;

// What a session keeps of the negotiated parameters, with a new session's defaults.
struct SessionParameters {
  // These two limits stay local: SynSegment neither sends nor overwrites them.
  int localUnacknowledgedLimit = 32;
  int localReceiveLimit = 32;
  int maxSegmentSize = 1024;
  int maxOutstanding = 3;
  int maxRetransmissions = 0;
  int maxCumulativeAcks = 3;
  int maxOutOfSequence = 3;
  int maxAutoReset = 3;
  int nullSegmentTimeout = 2000;
  int retransmissionTimeout = 600;
  int cumulativeAckTimeout = 300;
};

// The segment kind of received bytes, by the control bits and the length.
SessionSegmentKind ClassifySegment(const std::uint8_t* bytes, std::size_t count);

// Is x newer than y on the circle of 255 sequence numbers?
bool SequenceNewer(int x, int y);
// 254 is followed by 0, so 255 is never produced.
inline int SequenceSuccessor(int x) {
  return (x + 1) % SESSION_SEQUENCE_SPACE;
}

class SessionSegment {
 public:
  SessionSegment() = default;
  // Copies the first four bytes of a received segment.
  SessionSegment(const std::uint8_t* bytes, std::size_t count);
  // Virtual because clones are owned and deleted through a base pointer.
  virtual ~SessionSegment() = default;
  virtual std::unique_ptr<SessionSegment> Clone() const = 0;
  virtual SessionSegmentKind Kind() const = 0;
  // Each concrete type below overrides this; only DataSegment still counts m_headerLength in.
  virtual std::size_t WireLength() const { return m_headerLength; }
  // False, writing nothing, when the capacity is below WireLength.
  virtual bool WriteSegment(std::uint8_t* buffer, std::size_t capacity) const;

  std::uint8_t m_controlBits = 0;
  std::uint8_t m_headerLength = SEGMENT_HEADER_SIZE;
  std::uint8_t m_sequence = 0;
  std::uint8_t m_acknowledgement = 0;
  // Kept beside the wire fields and not written into a buffer.
  int m_retransmissionCount = 0;

  bool HasAck() const { return (m_controlBits & CONTROL_ACK) != 0; }
  // Adds the bit without touching the others, so an acknowledgement can ride on a NUL or RST
  // segment.
  void SetAck(std::uint8_t acknowledgement) {
    m_controlBits |= CONTROL_ACK;
    m_acknowledgement = acknowledgement;
  }

 protected:
  void WriteFirstFour(std::uint8_t* buffer) const;
};

// A payload either viewing received bytes or owning a copy.
class SegmentPayload {
 public:
  // Stores only the pointer; the bytes must stay in place as long as this view, or a copy of it,
  // is used.
  void View(const std::uint8_t* bytes, std::size_t count) {
    m_view = bytes;
    m_count = count;
    m_owned.clear();
  }
  void Own(const std::uint8_t* bytes, std::size_t count) {
    m_owned.assign(bytes, bytes + count);
    // A null view makes Data fall back to the owned bytes.
    m_view = nullptr;
    m_count = count;
  }
  // Can be null when the payload is empty, so check Size before copying.
  const std::uint8_t* Data() const { return m_view != nullptr ? m_view : m_owned.data(); }
  std::size_t Size() const { return m_count; }

 private:
  const std::uint8_t* m_view = nullptr;
  std::size_t m_count = 0;
  std::vector<std::uint8_t> m_owned;
};

class DataSegment final : public SessionSegment {
 public:
  // With copy false the segment only views the caller's bytes.
  DataSegment(std::uint8_t sequence, std::uint8_t acknowledgement, const std::uint8_t* bytes,
              std::size_t count, bool copy);
  DataSegment(const std::uint8_t* bytes, std::size_t count);
  std::unique_ptr<SessionSegment> Clone() const override;
  SessionSegmentKind Kind() const override { return SEGMENT_DATA; }
  // A 100-byte payload behind a 6-byte header gives 106.
  std::size_t WireLength() const override { return m_headerLength + m_payload.Size(); }
  bool WriteSegment(std::uint8_t* buffer, std::size_t capacity) const override;
  const SegmentPayload& Payload() const { return m_payload; }

 private:
  // For Clone, which fills in the fields itself.
  DataSegment() = default;
  SegmentPayload m_payload;
};

class SynSegment final : public SessionSegment {
 public:
  SynSegment(std::uint8_t sequence, const SessionParameters& parameters);
  SynSegment(const std::uint8_t* bytes, std::size_t count);
  std::unique_ptr<SessionSegment> Clone() const override;
  SessionSegmentKind Kind() const override { return SEGMENT_SYN; }
  std::size_t WireLength() const override { return SYN_SEGMENT_SIZE; }
  bool WriteSegment(std::uint8_t* buffer, std::size_t capacity) const override;
  // Copies the nine negotiated values into parameters, keeping the two local limits.
  void ApplyTo(SessionParameters& parameters) const;
  // Values a session can work with: a segment size of 1-8192 and non-zero time-outs.
  bool ParametersAcceptable() const;

  // The defaults from here on remain when received bytes are too short to hold the parameters.
  // Apart from the version and option flags they equal those of SessionParameters.
  std::uint8_t m_version = 1;
  std::uint8_t m_maxOutstanding = 3;
  std::uint8_t m_optionFlags = 1;
  std::uint16_t m_maxSegmentSize = 1024;
  std::uint16_t m_retransmissionTimeout = 600;
  std::uint16_t m_cumulativeAckTimeout = 300;
  std::uint16_t m_nullSegmentTimeout = 2000;
  std::uint8_t m_maxRetransmissions = 0;
  std::uint8_t m_maxCumulativeAcks = 3;
  std::uint8_t m_maxOutOfSequence = 3;
  std::uint8_t m_maxAutoReset = 3;

 private:
  SynSegment() = default;
};

class AckSegment final : public SessionSegment {
 public:
  AckSegment(std::uint8_t sequence, std::uint8_t acknowledgement);
  AckSegment(const std::uint8_t* bytes, std::size_t count) : SessionSegment(bytes, count) {}
  std::unique_ptr<SessionSegment> Clone() const override;
  SessionSegmentKind Kind() const override { return SEGMENT_ACK; }
  // Fixed at six bytes, whatever length byte was received.
  std::size_t WireLength() const override { return SEGMENT_HEADER_SIZE; }
};

class EakSegment final : public SessionSegment {
 public:
  EakSegment(std::uint8_t sequence, std::uint8_t acknowledgement, const std::uint8_t* list,
             std::size_t count, bool copy);
  EakSegment(const std::uint8_t* bytes, std::size_t count);
  std::unique_ptr<SessionSegment> Clone() const override;
  SessionSegmentKind Kind() const override { return SEGMENT_EAK; }
  // Counts the actual list instead of the header-length byte, which may come from the peer.
  std::size_t WireLength() const override { return SEGMENT_HEADER_SIZE + m_list.Size(); }
  bool WriteSegment(std::uint8_t* buffer, std::size_t capacity) const override;
  const SegmentPayload& List() const { return m_list; }

 private:
  EakSegment() = default;
  SegmentPayload m_list;
};

class RstSegment final : public SessionSegment {
 public:
  // Starts without the ACK bit; SetAck adds it.
  explicit RstSegment(std::uint8_t sequence);
  RstSegment(const std::uint8_t* bytes, std::size_t count) : SessionSegment(bytes, count) {}
  std::unique_ptr<SessionSegment> Clone() const override;
  SessionSegmentKind Kind() const override { return SEGMENT_RST; }
  std::size_t WireLength() const override { return SEGMENT_HEADER_SIZE; }
};

class NulSegment final : public SessionSegment {
 public:
  explicit NulSegment(std::uint8_t sequence);
  // Reads just the four common bytes and ignores what follows them.
  NulSegment(const std::uint8_t* bytes, std::size_t count) : SessionSegment(bytes, count) {}
  std::unique_ptr<SessionSegment> Clone() const override;
  SessionSegmentKind Kind() const override { return SEGMENT_NUL; }
  std::size_t WireLength() const override { return SEGMENT_HEADER_SIZE; }
};

}  // namespace orvyn::net
