#pragma once
// The socket layer's address record and the system's sockaddr_in, both ways, for the two system
// socket files. Included after the system's socket headers, which declare sockaddr_in alike.

#include <cstring>

#include "platform/sockets/socket_address.h"

namespace orvyn::platform {

inline sockaddr_in ToSockaddr(const SocketAddress& a) {
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  std::memcpy(&sin.sin_port, a.port, 2);
  std::memcpy(&sin.sin_addr.s_addr, a.address, 4);
  return sin;
}

inline SocketAddress FromSockaddr(const sockaddr_in& sin) {
  SocketAddress a;
  a.family = ADDRESS_FAMILY_IPV4;
  std::memcpy(a.port, &sin.sin_port, 2);
  std::memcpy(a.address, &sin.sin_addr.s_addr, 4);
  return a;
}

}  // namespace orvyn::platform
