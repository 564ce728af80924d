#pragma once

#include "platform/sockets/socket_api.h"

namespace orvyn::platform {

// SocketApi over POSIX sockets and poll(2).
class PosixSocketApi final : public SocketApi {
 public:
#include "platform/sockets/socket_api_overrides.inc"
};

}  // namespace orvyn::platform
