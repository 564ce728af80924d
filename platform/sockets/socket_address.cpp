/*
 * Converts between the address record's network-order bytes and host-order numbers, and between
 * such numbers and dotted IPv4 text. The bytes are placed by shifts, so the results do not depend
 * on the host's byte order.
 */
#include "platform/sockets/socket_address.h"

#include <cstring>

namespace orvyn::platform {

SocketAddress SocketAddress::FromHostOrder(std::uint32_t addr, std::uint16_t portNumber) {
  SocketAddress a;
  a.family = ADDRESS_FAMILY_IPV4;
  // The high byte goes first: port 8080, 0x1F90, is stored as 0x1F, 0x90.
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

// Family and padding take no part in the comparison.
bool SocketAddress::SameAddressAndPort(const SocketAddress& other) const {
  return std::memcmp(port, other.port, 2) == 0 && std::memcmp(address, other.address, 4) == 0;
}

// Four decimal parts of 0 to 255, each without leading zeros, and nothing else: the strict form,
// read the same way on every platform.
std::optional<std::uint32_t> ParseDottedIPv4(const std::string& text) {
  std::uint32_t result = 0;
  std::size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.')
        return std::nullopt;
      ++pos;
    }
    const std::size_t start = pos;
    std::uint32_t value = 0;
    // At most three digits are read, so value cannot overflow; a fourth one then fails as a
    // missing dot or as trailing text.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
      value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
      ++pos;
    }
    const std::size_t digits = pos - start;
    // Refuses an empty part, 256 and 01, but accepts a single 0.
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
      return std::nullopt;
    result = (result << 8) | value;
  }
  if (pos != text.size())
    return std::nullopt;
  return result;
}

std::string FormatDottedIPv4(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
         std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

}  // namespace orvyn::platform
