#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <set>

#include "net/socket/endpoint.h"
#include "net/socket/socket_implementation.h"
#include "net/socket/transport_base.h"
#include "net/socket/win_socket_base.h"

namespace orvyn::net {

class Socket;
class SocketPoller;

struct TrafficSample {
  std::int64_t time = 0;
  std::int64_t bytes = 0;
};

// Socket states.
inline constexpr int WINSOCKET_NONE = 0;
inline constexpr int WINSOCKET_CREATED = 1;
inline constexpr int WINSOCKET_LISTENING = 2;
inline constexpr int WINSOCKET_CONNECTING = 3;
inline constexpr int WINSOCKET_OPEN = 4;
inline constexpr int WINSOCKET_UDP_READY = 5;
inline constexpr int WINSOCKET_CLOSED = 7;

// Poll interest kinds.
inline constexpr int WATCH_NONE = 0;
inline constexpr int WATCH_WRITABLE = 1;
inline constexpr int WATCH_READABLE = 2;

inline constexpr int TRAFFIC_HISTORY_SIZE = 64;

// ReceiveFrom result for a datagram larger than the buffer: it is dropped and the socket stays
// open (others may share it), where -1 would close it.
inline constexpr long RECEIVE_DATAGRAM_TOO_LARGE = -3;

// An IPv4 TCP or UDP socket with a small state machine, statistics, accepted children and
// readiness handlers driven by the SocketPoller.
class WinSocket final : public WinSocketBase, public SocketImplementation {
 public:
  explicit WinSocket(Socket* owner);
  ~WinSocket() override;
  WinSocket(const WinSocket&) = delete;
  WinSocket& operator=(const WinSocket&) = delete;

  int SetNonBlocking() override;
  int Create(int type) override;
  int Close() override;
  int Bind(const SocketAddress& address) override;
  int Listen(int backlog) override;
  SocketHandle Accept() override;
  int Connect(const SocketAddress& address) override;
  long Send(const void* bytes, std::size_t count) override;
  long Receive(void* buffer, std::size_t size) override;
  long SendTo(const void* bytes, std::size_t count, const SocketAddress& to) override;
  long ReceiveFrom(void* buffer, std::size_t size, SocketAddress* from) override;
  int GetPeerName(SocketAddress* out) override;
  int GetSockName(SocketAddress* out) override;
  int SetSendTimeout(int milliseconds) override;
  int SetReceiveTimeout(int milliseconds) override;
  int SetMulticastInterface(const char* dottedAddress) override;
  int GetPendingError() override;

  // The front's side.
  int GetStatus() const override { return GetState(); }
  int ListenOn(std::uint32_t hostOrderAddress, std::uint16_t port) override;
  int AcceptFront(Socket& newFront) override;
  int Connect(const Endpoint& peer) override { return ConnectTo(peer); }
  int GetPeerName(Endpoint& out) override { return GetPeerEndpoint(out); }
  int GetSockName(Endpoint& out) override { return GetLocalEndpoint(out); }
  int AttachToNetManager(NetManager* manager) override;
  void ReleaseFront(Socket& front) override;

  int BindTo(std::uint32_t hostOrderAddress, std::uint16_t port);
  int StartListening();
  int ConnectTo(const Endpoint& endpoint);
  // Handle of the accepted connection, 0 when there was none to take, -1 on error.
  std::int64_t AcceptInto(WinSocket& child);
  // Accepts into a new front; null when nothing could be accepted or nobody took the front.
  Socket* AcceptPending();
  long SendToEndpoint(const void* bytes, std::size_t count, const Endpoint& to);
  long ReceiveFromEndpoint(void* buffer, std::size_t size, SocketAddress* from);
  int GetPeerEndpoint(Endpoint& out);
  int GetLocalEndpoint(Endpoint& out);
  int SetReceiveBufferSize(std::uint64_t bytes) override;
  std::int64_t GetSendRate();
  std::int64_t GetReceiveRate();

  // Poller side.
  int AttachToPoller(SocketPoller* poller);
  int DetachFromPoller();
  void SetPollInterest(int kind);
  int OnReadiness(bool readable, bool writable, bool error);
  void OnPoll();
  bool CheckTimeouts();

  // Family.
  void AddChild(WinSocket* child);
  void DetachFamily();

  // Statistics.
  void AddSendSample(std::int64_t time, std::int64_t bytes);
  void AddReceiveSample(std::int64_t time, std::int64_t bytes);
  void RecordSend(std::int64_t time, std::uint64_t bytes);
  void RecordReceive(std::int64_t time, std::uint64_t bytes);
  void NotifyClosed();
  // The poller that was to delete the owner front has done so or gone.
  void ForgetDeferredDelete() { m_deferredBy = nullptr; }

  int GetState() const { return m_state.load(); }
  Socket* GetOwner() const { return m_owner; }
  void SetOwner(Socket* owner) { m_owner = owner; }
  SocketPoller* GetPoller() const { return m_poller; }
  WinSocket* GetParent() const { return m_parent; }
  const std::set<WinSocket*>& GetChildren() const { return m_children; }
  std::uint64_t GetReceiveBufferSize() const { return m_receiveBufferSize; }
  bool IsNonBlocking() const { return m_nonBlocking; }
  TransportBase& Transport() override { return m_transport; }
  const TransportBase& Transport() const { return m_transport; }
  std::size_t SendHistorySize() const { return m_sendHistory.size(); }
  std::size_t ReceiveHistorySize() const { return m_receiveHistory.size(); }

 private:
  int ReceiveReadyTcp();
  int ReceiveReadyUdp();
  void CompleteConnect();
  bool HasOwner() const { return m_owner != nullptr; }
  std::int64_t Rate(const std::deque<TrafficSample>& history);

  bool m_nonBlocking = false;
  TransportBase m_transport;
  Socket* m_owner;
  SocketPoller* m_poller = nullptr;
  SocketPoller* m_deferredBy = nullptr;  // poller that will delete the owner front
  std::atomic<int> m_state{WINSOCKET_NONE};
  std::uint64_t m_receiveBufferSize = 4096;
  WinSocket* m_parent = nullptr;
  std::set<WinSocket*> m_children;
  std::deque<TrafficSample> m_sendHistory;
  std::deque<TrafficSample> m_receiveHistory;
};

}  // namespace orvyn::net
