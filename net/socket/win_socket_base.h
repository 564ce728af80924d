/*
 * Sets the interface of a raw socket and the state its implementations share: the platform handle,
 * the type and a lock. The class opens and closes nothing itself; its defaulted destructor leaves
 * the handle alone, so releasing it falls to the derived class.
 */
#pragma once

#include <cstddef>
#include <mutex>

#include "platform/sockets/socket_api.h"

namespace orvyn::net {

using platform::SocketAddress;
using platform::SocketHandle;

// The raw operations every Windows-Sockets-style socket offers, in their fixed order.
class WinSocketBase {
 public:
  virtual ~WinSocketBase() = default;
  virtual int SetNonBlocking() = 0;
  virtual int Create(int type) = 0;
  virtual int Close() = 0;
  virtual int Bind(const SocketAddress& address) = 0;
  virtual int Listen(int backlog) = 0;
  virtual SocketHandle Accept() = 0;
  virtual int Connect(const SocketAddress& address) = 0;
  virtual long Send(const void* bytes, std::size_t count) = 0;
  virtual long Receive(void* buffer, std::size_t size) = 0;
  virtual long SendTo(const void* bytes, std::size_t count, const SocketAddress& to) = 0;
  virtual long ReceiveFrom(void* buffer, std::size_t size, SocketAddress* from) = 0;
  virtual int GetPeerName(SocketAddress* out) = 0;
  virtual int GetSockName(SocketAddress* out) = 0;
  virtual int SetSendTimeout(int milliseconds) = 0;
  virtual int SetReceiveTimeout(int milliseconds) = 0;
  virtual int SetMulticastInterface(const char* dottedAddress) = 0;
  virtual int GetPendingError() = 0;

  SocketHandle GetHandle() const { return m_handle; }
  int GetType() const { return m_type; }

 protected:
  // Holds the invalid value until a derived class stores a real handle.
  SocketHandle m_handle = platform::INVALID_SOCKET_HANDLE;
  int m_type = 0;
  // Recursive, so a method that holds it can call another that locks it on the same thread.
  std::recursive_mutex m_lock;
};

}  // namespace orvyn::net
