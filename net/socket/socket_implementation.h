#pragma once
// What a Socket front forwards to: the Winsock socket (TCP and UDP), the reliable-UDP connection
// or the reliable session. The operations that only the Winsock socket offers (handle, bind
// alone, datagrams, time-outs, multicast, statistics) stay on WinSocket.

#include <cstddef>
#include <cstdint>

#include "net/socket/endpoint.h"
#include "net/socket/transport_base.h"

namespace orvyn::net {

class NetManager;
class Socket;

class SocketImplementation {
 public:
  virtual ~SocketImplementation() = default;

  virtual int Create(int mode) = 0;
  virtual int Close() = 0;
  virtual int GetStatus() const = 0;
  // Binds, then listens once the bind did not fail.
  virtual int ListenOn(std::uint32_t hostOrderAddress, std::uint16_t port) = 0;
  // Gives the new front an implementation of this kind when it has none, then accepts into it.
  virtual int AcceptFront(Socket& newFront) = 0;
  virtual int Connect(const Endpoint& peer) = 0;
  virtual long Send(const void* bytes, std::size_t count) = 0;
  virtual long Receive(void* buffer, std::size_t size) = 0;
  virtual int GetPeerName(Endpoint& out) = 0;
  virtual int GetSockName(Endpoint& out) = 0;
  // The manager is never null here: the front has chosen it.
  virtual int AttachToNetManager(NetManager* manager) = 0;
  virtual int SetReceiveBufferSize(std::uint64_t bytes) = 0;
  virtual TransportBase& Transport() = 0;
  // The front is going away: nothing may call back into it from now on.
  virtual void ReleaseFront(Socket& front) = 0;
};

}  // namespace orvyn::net
