#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sockets/socket_address.h"

namespace orvyn::net {

using platform::SocketAddress;

// Address record of the socket layer: an IPv4 socket address plus the 16-bit connection id of the
// reliable transports (0 when none).
class Endpoint {
 public:
  Endpoint() = default;
  Endpoint(const SocketAddress& address, std::uint16_t connectionId)
      : m_address(address), m_connectionId(connectionId) {}
  explicit Endpoint(const SocketAddress& address) : m_address(address) {}
  Endpoint(const std::string& host, std::uint16_t port) { SetFromText(host, port); }

  // Copies min(length, 16) bytes into the address record.
  void SetFromBytes(const void* bytes, std::size_t length, std::uint16_t connectionId);
  void SetAddress(const Endpoint& other, std::uint16_t connectionId);
  void CopyFrom(const Endpoint& other) { *this = other; }
  // A dotted address is taken as it is; anything else is resolved (IPv4). A failed resolution
  // leaves the address record unchanged. The connection id becomes 0 either way.
  void SetFromText(const std::string& host, std::uint16_t port);

  // Same address and port, and this side's id is 0 or equal to the other's.
  bool Matches(const Endpoint& other) const;
  // Address bytes as stored in bits 32-63, port bytes as stored in bits 16-31, id in bits 0-15.
  std::uint64_t GetKey() const;
  std::uint16_t GetPort() const { return m_address.PortHostOrder(); }
  std::string ToText() const;
  bool IsPrivate() const;

  const SocketAddress& Address() const { return m_address; }
  SocketAddress& Address() { return m_address; }
  std::uint16_t ConnectionId() const { return m_connectionId; }
  void SetConnectionId(std::uint16_t id) { m_connectionId = id; }

 private:
  SocketAddress m_address{};
  std::uint16_t m_connectionId = 0;
};

}  // namespace orvyn::net
