/*
 * Converts reliable-UDP packets to datagrams and back, and does the modulo-64 window test for
 * their sequence numbers. Encoding clamps the payload and writes its length into the header.
 * Decoding checks lengths and number ranges before it builds the shared packet, so a refused
 * datagram costs no allocation.
 */
#include "net/socket/reliable_udp_packet.h"

#include <algorithm>
#include <cstring>

namespace orvyn::net {

const char* ReliableUdpPacketTypeName(int type) {
  switch (type) {
    case PACKET_SYN:
      return "SYN";
    case PACKET_SYNACK:
      return "SYNACK";
    case PACKET_ACK:
      return "ACK";
    case PACKET_NAK:
      return "NAK";
    case PACKET_DATA:
      return "DATA";
    case PACKET_FIN:
      return "FIN";
    default:
      return nullptr;
  }
}

std::vector<std::uint8_t> EncodePacket(const ReliableUdpPacket& p) {
  // The clamp keeps the copy inside the fixed payload array when payloadLength is larger than its
  // room.
  std::size_t length = std::min<std::size_t>(p.payloadLength, PACKET_PAYLOAD_ROOM);
  std::vector<std::uint8_t> out(PACKET_HEADER_SIZE + length);
  out[0] = p.type;
  out[1] = p.sequence;
  out[2] = p.acknowledgement;
  out[3] = static_cast<std::uint8_t>(p.connectionId >> 8);
  out[4] = static_cast<std::uint8_t>(p.connectionId);
  out[5] = static_cast<std::uint8_t>(length >> 8);
  out[6] = static_cast<std::uint8_t>(length);
  if (length > 0)
    std::memcpy(out.data() + PACKET_HEADER_SIZE, p.payload, length);
  return out;
}

PacketHolder DecodePacket(const std::uint8_t* bytes, std::size_t count,
                          const SocketAddress& source) {
  if (bytes == nullptr || count < PACKET_HEADER_SIZE)
    return nullptr;
  std::size_t length = (std::size_t{bytes[5]} << 8) | bytes[6];
  // The count must match exactly: length bytes 1 and 4 give 260, so only a datagram of 267 bytes
  // passes.
  if (count != PACKET_HEADER_SIZE + length || length > MAX_PACKET_PAYLOAD)
    return nullptr;
  if (bytes[1] >= PACKET_SEQUENCE_SPACE || bytes[2] >= PACKET_SEQUENCE_SPACE)
    return nullptr;
  const std::uint8_t* payload = bytes + PACKET_HEADER_SIZE;
  if (bytes[0] == PACKET_ACK || bytes[0] == PACKET_NAK) {
    for (std::size_t i = 0; i < length; ++i) {
      if (payload[i] >= PACKET_SEQUENCE_SPACE)
        return nullptr;
    }
  }
  auto p = std::make_shared<ReliableUdpPacket>();
  p->type = bytes[0];
  p->sequence = bytes[1];
  p->acknowledgement = bytes[2];
  p->connectionId = static_cast<std::uint16_t>((bytes[3] << 8) | bytes[4]);
  p->payloadLength = static_cast<std::uint16_t>(length);
  p->endpoint = Endpoint(source, p->connectionId);
  if (length > 0)
    std::memcpy(p->payload, payload, length);
  return p;
}

// When a is above b the window wraps: with a 60 and b 4, both 62 and 1 are inside and 10 is not.
// Equal ends make an empty window.
bool InWindow(int x, int a, int b) {
  x &= 63;
  a &= 63;
  b &= 63;
  return a <= b ? (a <= x && x < b) : (x >= a || x < b);
}

}  // namespace orvyn::net
