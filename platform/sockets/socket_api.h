#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sockets/socket_address.h"

namespace orvyn::platform {

using SocketHandle = std::uint64_t;
inline constexpr SocketHandle INVALID_SOCKET_HANDLE = ~SocketHandle{0};

enum class SocketOption {
  ReuseAddress,
  NoDelay,
  SendTimeoutMs,
  ReceiveTimeoutMs,
  MulticastInterface
};

// One handle of an immediate readiness poll: what is asked for and what was found.
struct PollRequest {
  SocketHandle handle = INVALID_SOCKET_HANDLE;
  bool wantRead = false;
  bool wantWrite = false;
  bool wantError = false;
  bool readable = false;
  bool writable = false;
  bool error = false;
};

// The socket calls of the layer, with Windows Sockets conventions: -1 (or the invalid handle) on
// failure with the Windows Sockets number in GetLastSocketError(). The real implementation is
// POSIX; tests install a simulated network instead.
class SocketApi {
 public:
  virtual ~SocketApi() = default;
  // type 0 stream, 1 datagram
  virtual SocketHandle Open(int type) = 0;
  virtual int Close(SocketHandle h) = 0;
  virtual int SetNonBlocking(SocketHandle h) = 0;
  virtual int Bind(SocketHandle h, const SocketAddress& a) = 0;
  virtual int Listen(SocketHandle h, int backlog) = 0;
  virtual SocketHandle Accept(SocketHandle h) = 0;
  virtual int Connect(SocketHandle h, const SocketAddress& a) = 0;
  virtual long Send(SocketHandle h, const void* bytes, std::size_t count) = 0;
  virtual long Receive(SocketHandle h, void* buffer, std::size_t size) = 0;
  virtual long SendTo(SocketHandle h, const void* bytes, std::size_t count,
                      const SocketAddress& to) = 0;
  // truncated is set when the datagram did not fit into the buffer (the rest is lost).
  virtual long ReceiveFrom(SocketHandle h, void* buffer, std::size_t size, SocketAddress* from,
                           bool* truncated) = 0;
  virtual int GetPeerName(SocketHandle h, SocketAddress* out) = 0;
  virtual int GetSockName(SocketHandle h, SocketAddress* out) = 0;
  // MulticastInterface takes the interface address in host order.
  virtual int SetOption(SocketHandle h, SocketOption option, std::uint32_t value) = 0;
  // SO_ERROR as a Windows Sockets number; -1 when the query fails.
  virtual int GetPendingError(SocketHandle h) = 0;
  // Immediate poll (zero timeout): number of handles with something to report, or -1.
  virtual int Poll(std::vector<PollRequest>& requests) = 0;
};

// The largest listen backlog the system takes (SOMAXCONN).
int MaxListenBacklog();

// The implementation every socket call goes through; the POSIX one unless a test installed another.
SocketApi& CurrentSocketApi();
// Installs an implementation for the whole process (null restores the POSIX one).
void SetSocketApi(SocketApi* api);

}  // namespace orvyn::platform
