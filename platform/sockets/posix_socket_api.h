#pragma once

#include "platform/sockets/socket_api.h"

namespace orvyn::platform {

// SocketApi over POSIX sockets and poll(2).
class PosixSocketApi final : public SocketApi {
public:
    SocketHandle Open(int type) override;
    int Close(SocketHandle h) override;
    int SetNonBlocking(SocketHandle h) override;
    int Bind(SocketHandle h, const SocketAddress& a) override;
    int Listen(SocketHandle h, int backlog) override;
    SocketHandle Accept(SocketHandle h) override;
    int Connect(SocketHandle h, const SocketAddress& a) override;
    long Send(SocketHandle h, const void* bytes, std::size_t count) override;
    long Receive(SocketHandle h, void* buffer, std::size_t size) override;
    long SendTo(SocketHandle h, const void* bytes, std::size_t count, const SocketAddress& to) override;
    long ReceiveFrom(SocketHandle h, void* buffer, std::size_t size, SocketAddress* from,
                     bool* truncated) override;
    int GetPeerName(SocketHandle h, SocketAddress* out) override;
    int GetSockName(SocketHandle h, SocketAddress* out) override;
    int SetOption(SocketHandle h, SocketOption option, std::uint32_t value) override;
    int GetPendingError(SocketHandle h) override;
    int Poll(std::vector<PollRequest>& requests) override;
};

}  // namespace orvyn::platform
