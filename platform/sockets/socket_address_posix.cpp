/*
 * Resolves host names with getaddrinfo, limited to IPv4 by the hints.
 */
#include "platform/sockets/socket_address.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace orvyn::platform {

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
      // Copied into a local record rather than read through a cast pointer of another type.
      std::memcpy(&sin, p->ai_addr, sizeof sin);
      found = ntohl(sin.sin_addr.s_addr);
      break;
    }
  }
  // The caller of getaddrinfo must free the list, so the loop leaves by break and not by return.
  freeaddrinfo(result);
  return found;
}

}  // namespace orvyn::platform
