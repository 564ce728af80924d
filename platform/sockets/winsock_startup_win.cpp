#include "platform/sockets/winsock_startup.h"

#include <winsock2.h>

namespace orvyn::platform {

void EnsureWinsockStarted() {
  // A failed start shows itself in the first socket call, which then reports WSANOTINITIALISED.
  static const int started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  (void)started;
}

}  // namespace orvyn::platform
