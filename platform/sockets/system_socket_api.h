#pragma once

#include "platform/sockets/socket_api.h"

namespace orvyn::platform {

// SocketApi over the system's sockets: POSIX sockets and poll(2) on Linux, Windows Sockets 2 and
// select on Windows.
class SystemSocketApi final : public SocketApi {
 public:
  SystemSocketApi();
#include "platform/sockets/socket_api_overrides.inc"
};

}  // namespace orvyn::platform
