#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/socket/endpoint.h"

namespace orvyn::net {

enum ReliableUdpPacketType : std::uint8_t {
  PACKET_SYN = 0,
  PACKET_SYNACK = 1,
  PACKET_ACK = 2,
  PACKET_NAK = 3,
  PACKET_DATA = 4,
  PACKET_FIN = 5,
};

// Null for a value outside the table.
const char* ReliableUdpPacketTypeName(int type);

inline constexpr std::size_t PACKET_HEADER_SIZE = 7;
inline constexpr std::size_t MAX_PACKET_PAYLOAD = 1393;
inline constexpr std::size_t PACKET_PAYLOAD_ROOM = 1394;
inline constexpr int PACKET_SEQUENCE_SPACE = 64;

// One packet of a reliable-UDP connection, shared between queues and windows.
struct ReliableUdpPacket {
  Endpoint endpoint;  // outgoing: destination; incoming: source with the sender's connection id
  std::uint8_t type = 0;
  std::uint8_t sequence = 0;
  std::uint8_t acknowledgement = 0;
  std::uint16_t connectionId = 0;
  std::uint16_t payloadLength = 0;
  std::uint8_t payload[PACKET_PAYLOAD_ROOM] = {};
};

using PacketHolder = std::shared_ptr<ReliableUdpPacket>;

// The datagram of a packet: 7-byte header (big-endian id and length) and the payload.
std::vector<std::uint8_t> EncodePacket(const ReliableUdpPacket& packet);

// Null when the datagram is refused: shorter than the header, a length that disagrees with the
// declared payload, a payload above 1393 bytes, a sequence or acknowledgement of 64 or more, or
// an ACK/NAK list entry of 64 or more.
PacketHolder DecodePacket(const std::uint8_t* bytes, std::size_t count,
                          const SocketAddress& source);

// Is x on the circle from a (inclusive) to b (exclusive), modulo 64?
bool InWindow(int x, int a, int b);

}  // namespace orvyn::net
