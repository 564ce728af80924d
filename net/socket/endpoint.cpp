/*
 * Fills, compares and prints the IPv4 address records that the socket layer uses to name peers.
 */
#include "net/socket/endpoint.h"

#include <algorithm>
#include <cstring>

namespace orvyn::net {

void Endpoint::SetFromBytes(const void* bytes, std::size_t length, std::uint16_t connectionId) {
  // The smaller size wins, so a longer source cannot write past the record; a shorter one leaves
  // the remaining bytes as they were.
  std::memcpy(&m_address, bytes, std::min<std::size_t>(length, sizeof m_address));
  m_connectionId = connectionId;
}

void Endpoint::SetAddress(const Endpoint& other, std::uint16_t connectionId) {
  m_address = other.m_address;
  m_connectionId = connectionId;
}

void Endpoint::SetFromText(const std::string& host, std::uint16_t port) {
  m_connectionId = 0;
  if (auto dotted = platform::ParseDottedIPv4(host)) {
    m_address = SocketAddress::FromHostOrder(*dotted, port);
    return;
  }
  if (auto resolved = platform::ResolveHostIPv4(host)) {
    m_address = SocketAddress::FromHostOrder(*resolved, port);
  }
}

// Not symmetric: an endpoint with id 0 matches one with id 5 at the same address, but not the
// other way round.
bool Endpoint::Matches(const Endpoint& other) const {
  return m_address.SameAddressAndPort(other.m_address) &&
         (m_connectionId == 0 || m_connectionId == other.m_connectionId);
}

std::uint64_t Endpoint::GetKey() const {
  std::uint32_t addressBits;
  std::uint16_t portBits;
  std::memcpy(&addressBits, m_address.address, 4);
  std::memcpy(&portBits, m_address.port, 2);
  return (std::uint64_t{addressBits} << 32) | (std::uint64_t{portBits} << 16) | m_connectionId;
}

std::string Endpoint::ToText() const {
  return platform::FormatDottedIPv4(m_address.AddressHostOrder());
}

bool Endpoint::IsPrivate() const {
  const std::uint8_t* a = m_address.address;
  // Masking with 0xF0 accepts second bytes 16 to 31, so 172.16.x.x to 172.31.x.x. The last test is
  // the link-local range 169.254.x.x.
  return a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168) ||
         (a[0] == 169 && a[1] == 254);
}

}  // namespace orvyn::net
