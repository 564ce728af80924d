#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/socket/endpoint.h"
#include "net/socket/socket_implementation.h"
#include "net/socket/transport_base.h"

namespace orvyn::net {

class WinSocket;
class ReliableUdpConnection;
class ReliableSession;
class NetManager;

inline constexpr int SOCKET_MODE_TCP = 0;
inline constexpr int SOCKET_MODE_UDP = 1;
inline constexpr int SOCKET_MODE_RELIABLE_UDP = 2;
inline constexpr int SOCKET_MODE_SESSION = 3;

// Result of an operation the front's implementation does not offer.
inline constexpr int SOCKET_NOT_OFFERED = -4096;

// The one socket type above the socket layer: it makes the implementation its mode names and
// forwards every operation to it. It holds one implementation at a time; the three holder getters
// answer it when it is of their kind.
class Socket {
 public:
  explicit Socket(int mode);
  virtual ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int Create();
  int GetMode() const { return m_mode; }

  std::shared_ptr<WinSocket> GetWinSocket() const;
  std::shared_ptr<ReliableUdpConnection> GetConnection() const;
  std::shared_ptr<ReliableSession> GetSession() const;
  // Each holds the object from now on; null releases the held implementation only when it is of
  // the setter's kind.
  void SetWinSocket(std::shared_ptr<WinSocket> socket);
  void SetConnection(std::shared_ptr<ReliableUdpConnection> connection);
  void SetSession(std::shared_ptr<ReliableSession> session);
  NetManager* GetNetManager() const { return m_netManager; }

  std::intptr_t GetUserValue() const { return m_userValue.load(); }
  void SetUserValue(std::intptr_t value) { m_userValue.store(value); }

  int Close();
  std::int64_t GetHandle() const;
  int GetStatus() const;
  int Bind(std::uint16_t port);
  int Bind(std::uint32_t hostOrderAddress, std::uint16_t port);
  int Bind(const Endpoint& endpoint);
  int Listen(std::uint16_t port);
  int Listen(std::uint32_t hostOrderAddress, std::uint16_t port);
  int Listen(const Endpoint& endpoint);
  int Accept(Socket& newFront);
  int Connect(const std::string& host, std::uint16_t port);
  int Connect(const Endpoint& endpoint);
  long Send(const void* bytes, std::size_t count);
  long Receive(void* buffer, std::size_t size);
  long SendTo(const void* bytes, std::size_t count, const Endpoint& to);
  long ReceiveFrom(void* buffer, std::size_t size, SocketAddress* from);
  int GetPeerName(Endpoint& out);
  int GetSockName(Endpoint& out);
  int SetSendTimeout(int milliseconds);
  int SetReceiveTimeout(int milliseconds);
  int SetMulticastInterface(const char* dottedAddress);
  // Null attaches to the process-wide manager.
  int AttachToNetManager(NetManager* manager = nullptr);
  int SetReceiveBufferSize(std::uint64_t bytes);

  int SetConnectedCallback(ConnectedCallback callback);
  int SetErrorCallback(ErrorCallback callback);
  int SetAcceptedCallback(AcceptedCallback callback);
  int SetDataCallback(DataCallback callback);
  int SetDatagramCallback(DatagramCallback callback);
  int SetPollCallback(PollCallback callback);
  int SetClosedCallback(ClosedCallback callback);
  int SetConnectTimeoutCallback(ConnectTimeoutCallback callback, int seconds);
  int SetIdleTimeoutCallback(IdleTimeoutCallback callback, int seconds);

  std::uint64_t GetReceiveCount() const;
  std::uint64_t GetSendCount() const;
  std::uint64_t GetBytesReceived() const;
  std::uint64_t GetBytesSent() const;
  std::uint64_t GetLastSendSize() const;
  std::uint64_t GetLastReceiveSize() const;
  std::int64_t GetConnectStartTime() const;
  std::int64_t GetLastReceiveTime() const;
  std::int64_t GetLastSendTime() const;
  std::int64_t GetSendRate() const;
  std::int64_t GetReceiveRate() const;

 private:
  TransportBase* Transport() const;
  // The Winsock socket when that is the implementation held, else null.
  WinSocket* Win() const;
  template <typename Callback>
  int StoreCallback(Callback TransportBase::*field, Callback callback);
  template <typename Kind>
  void Hold(std::shared_ptr<Kind> implementation);

  int m_mode;
  std::shared_ptr<SocketImplementation> m_implementation;
  NetManager* m_netManager = nullptr;
  std::atomic<std::intptr_t> m_userValue{0};
};

}  // namespace orvyn::net
