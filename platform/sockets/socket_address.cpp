#include "platform/sockets/socket_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace orvyn::platform {

SocketAddress SocketAddress::FromHostOrder(std::uint32_t addr, std::uint16_t portNumber) {
  SocketAddress a;
  a.family = ADDRESS_FAMILY_IPV4;
  a.port[0] = static_cast<std::uint8_t>(portNumber >> 8);
  a.port[1] = static_cast<std::uint8_t>(portNumber);
  a.address[0] = static_cast<std::uint8_t>(addr >> 24);
  a.address[1] = static_cast<std::uint8_t>(addr >> 16);
  a.address[2] = static_cast<std::uint8_t>(addr >> 8);
  a.address[3] = static_cast<std::uint8_t>(addr);
  return a;
}

std::uint16_t SocketAddress::PortHostOrder() const {
  return static_cast<std::uint16_t>((port[0] << 8) | port[1]);
}

std::uint32_t SocketAddress::AddressHostOrder() const {
  return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) |
         (std::uint32_t{address[2]} << 8) | std::uint32_t{address[3]};
}

bool SocketAddress::SameAddressAndPort(const SocketAddress& other) const {
  return std::memcmp(port, other.port, 2) == 0 && std::memcmp(address, other.address, 4) == 0;
}

std::optional<std::uint32_t> ParseDottedIPv4(const std::string& text) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1)
    return std::nullopt;
  return ntohl(a.s_addr);
}

std::optional<std::uint32_t> ResolveHostIPv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
    return std::nullopt;
  }
  std::optional<std::uint32_t> found;
  for (addrinfo* p = result; p != nullptr; p = p->ai_next) {
    if (p->ai_family == AF_INET && p->ai_addr != nullptr) {
      sockaddr_in sin{};
      std::memcpy(&sin, p->ai_addr, sizeof sin);
      found = ntohl(sin.sin_addr.s_addr);
      break;
    }
  }
  freeaddrinfo(result);
  return found;
}

std::string FormatDottedIPv4(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
         std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

}  // namespace orvyn::platform
