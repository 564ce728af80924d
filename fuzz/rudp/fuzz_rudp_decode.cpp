// Decodes arbitrary bytes as a connection packet and as a session segment, and writes back what
// was accepted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/socket/reliable_udp_packet.h"
#include "net/socket/session_segment.h"

using namespace orvyn::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);  // exact-size copy: any over-read is caught
  // The sender isn't part of the bytes, so a fixed loopback address and port stand in for it.
  const SocketAddress source = SocketAddress::FromHostOrder(0x7F000001, 4242);
  if (PacketHolder p = DecodePacket(bytes.data(), bytes.size(), source)) {
    // An accepted packet must encode to exactly the bytes it came from. A decoder that passed over
    // trailing bytes or altered a field on the way would trap here.
    std::vector<std::uint8_t> again = EncodePacket(*p);
    if (again != bytes)
      __builtin_trap();
  }
  std::vector<std::uint8_t> out(8192);
  // The classifier's answer decides which segment type is built from the bytes. Writing goes
  // through a clone, so copying is exercised along with decoding, and out.size() is passed as the
  // limit.
  switch (ClassifySegment(bytes.data(), bytes.size())) {
    case SEGMENT_DATA:
      DataSegment(bytes.data(), bytes.size()).Clone()->WriteSegment(out.data(), out.size());
      break;
    case SEGMENT_SYN: {
      SynSegment s(bytes.data(), bytes.size());
      SessionParameters p;
      // The parameters are applied only once they are found acceptable, but the segment is written
      // back either way.
      if (s.ParametersAcceptable())
        s.ApplyTo(p);
      s.Clone()->WriteSegment(out.data(), out.size());
      break;
    }
    case SEGMENT_ACK:
      AckSegment(bytes.data(), bytes.size()).Clone()->WriteSegment(out.data(), out.size());
      break;
    case SEGMENT_EAK:
      EakSegment(bytes.data(), bytes.size()).Clone()->WriteSegment(out.data(), out.size());
      break;
    case SEGMENT_RST:
      RstSegment(bytes.data(), bytes.size()).Clone()->WriteSegment(out.data(), out.size());
      break;
    case SEGMENT_NUL:
      NulSegment(bytes.data(), bytes.size()).Clone()->WriteSegment(out.data(), out.size());
      break;
    // Bytes that match none of the types above are never handed to a segment constructor.
    default:
      break;
  }
  return 0;
}
