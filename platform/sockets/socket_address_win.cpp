/*
 * Resolves host names with getaddrinfo once Windows Sockets is started, without which the lookup
 * fails.
 */
#include "platform/sockets/socket_address.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/sockets/winsock_startup.h"

namespace orvyn::platform {

std::optional<std::uint32_t> ResolveHostIPv4(const std::string& host) {
  EnsureWinsockStarted();
  ADDRINFOA hints{};
  hints.ai_family = AF_INET;
  ADDRINFOA* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
    return std::nullopt;
  std::optional<std::uint32_t> found;
  // Only the first entry is looked at, as the hints limit the list to IPv4; the length test makes
  // sure a whole sockaddr_in can be copied.
  if (result->ai_addr != nullptr && result->ai_addrlen >= sizeof(sockaddr_in)) {
    sockaddr_in sin{};
    std::memcpy(&sin, result->ai_addr, sizeof sin);
    found = ntohl(sin.sin_addr.s_addr);
  }
  freeaddrinfo(result);
  return found;
}

}  // namespace orvyn::platform
