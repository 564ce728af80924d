#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvyn::platform {

inline constexpr std::uint16_t ADDRESS_FAMILY_IPV4 = 2;

// The 16-byte IPv4 address record of the socket layer: family, port and address in network byte
// order, eight zero bytes. Kept as plain bytes so its layout never depends on the host's headers.
struct SocketAddress {
  std::uint16_t family = 0;
  std::uint8_t port[2] = {0, 0};
  std::uint8_t address[4] = {0, 0, 0, 0};
  std::uint8_t zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  static SocketAddress FromHostOrder(std::uint32_t address, std::uint16_t port);
  std::uint16_t PortHostOrder() const;
  std::uint32_t AddressHostOrder() const;
  bool SameAddressAndPort(const SocketAddress& other) const;
};
static_assert(sizeof(SocketAddress) == 16);

// inet_addr: a dotted IPv4 text in host order, or nothing when the text is not one.
std::optional<std::uint32_t> ParseDottedIPv4(const std::string& text);
// Resolves a host name to its first IPv4 address (host order) with getaddrinfo.
std::optional<std::uint32_t> ResolveHostIPv4(const std::string& host);
// inet_ntoa
std::string FormatDottedIPv4(std::uint32_t hostOrderAddress);

}  // namespace orvyn::platform
