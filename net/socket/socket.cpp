/*
 * Implements the front for four socket modes, passing calls to one shared implementation. Create
 * builds that implementation from the mode, or a front is given one through the Set methods; this
 * must happen before connecting, sending or setting callbacks. Operations common to the kinds go
 * through the shared interface and give -1 without an implementation, except GetStatus, which
 * gives 0. Operations of a WinSocket alone find it by a dynamic cast and otherwise give
 * SOCKET_NOT_OFFERED, -1 or 0. Callbacks and time-out limits are stored in the implementation's
 * transport, not in the front.
 */
#include "net/socket/socket.h"

#include "net/socket/net_manager.h"
#include "net/socket/reliable_session.h"
#include "net/socket/reliable_udp_connection.h"
#include "net/socket/win_socket.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {

Socket::Socket(int mode) : m_mode(mode) {}

Socket::~Socket() {
  // The implementation must not call back into a front that is going away.
  if (m_implementation)
    m_implementation->ReleaseFront(*this);
  // Others may still share the implementation, so dropping this reference need not end it; hence
  // the release above comes first.
  m_implementation.reset();
}

int Socket::Create() {
  switch (m_mode) {
    case SOCKET_MODE_TCP:
    case SOCKET_MODE_UDP:
      m_implementation = std::make_shared<WinSocket>(this);
      break;
    case SOCKET_MODE_RELIABLE_UDP:
      m_implementation = std::make_shared<ReliableUdpConnection>(this);
      break;
    case SOCKET_MODE_SESSION:
      m_implementation = ReliableSession::Make(this, nullptr, nullptr);
      break;
    default:
      return -1;
  }
  // If this fails the implementation stays in place, so later calls still reach it.
  return m_implementation->Create(m_mode);
}

// Null when there is no implementation or it is of another kind. The shared pointer keeps the
// socket alive for the caller, unlike the raw one from Win.
std::shared_ptr<WinSocket> Socket::GetWinSocket() const {
  return std::dynamic_pointer_cast<WinSocket>(m_implementation);
}

std::shared_ptr<ReliableUdpConnection> Socket::GetConnection() const {
  return std::dynamic_pointer_cast<ReliableUdpConnection>(m_implementation);
}

std::shared_ptr<ReliableSession> Socket::GetSession() const {
  return std::dynamic_pointer_cast<ReliableSession>(m_implementation);
}

// A non-null argument replaces whatever is held. A null one clears the front only if the held
// implementation is of the same kind, so SetSession with null leaves a WinSocket in place.
template <typename Kind>
void Socket::Hold(std::shared_ptr<Kind> implementation) {
  if (implementation)
    m_implementation = std::move(implementation);
  else if (std::dynamic_pointer_cast<Kind>(m_implementation))
    m_implementation.reset();
}

void Socket::SetWinSocket(std::shared_ptr<WinSocket> socket) {
  Hold(std::move(socket));
}

void Socket::SetConnection(std::shared_ptr<ReliableUdpConnection> connection) {
  Hold(std::move(connection));
}

void Socket::SetSession(std::shared_ptr<ReliableSession> session) {
  Hold(std::move(session));
}

TransportBase* Socket::Transport() const {
  return m_implementation ? &m_implementation->Transport() : nullptr;
}

// Valid only while the implementation is alive, so use the pointer within one call and do not keep
// it.
WinSocket* Socket::Win() const {
  return dynamic_cast<WinSocket*>(m_implementation.get());
}

// The implementation is kept after closing, so its status and counters can still be asked for.
int Socket::Close() {
  return m_implementation ? m_implementation->Close() : -1;
}

std::int64_t Socket::GetHandle() const {
  if (WinSocket* socket = Win())
    return static_cast<std::int64_t>(socket->GetHandle());
  return SOCKET_NOT_OFFERED;
}

int Socket::GetStatus() const {
  return m_implementation ? m_implementation->GetStatus() : 0;
}

// Address 0 means any local interface.
int Socket::Bind(std::uint16_t port) {
  return Bind(0u, port);
}

// Binding is for a WinSocket alone, whereas Listen below is passed on to whichever kind is held.
int Socket::Bind(std::uint32_t hostOrderAddress, std::uint16_t port) {
  if (WinSocket* socket = Win())
    return socket->BindTo(hostOrderAddress, port);
  return SOCKET_NOT_OFFERED;
}

int Socket::Bind(const Endpoint& endpoint) {
  return Bind(endpoint.Address().AddressHostOrder(), endpoint.GetPort());
}

int Socket::Listen(std::uint16_t port) {
  return Listen(0u, port);
}

int Socket::Listen(std::uint32_t hostOrderAddress, std::uint16_t port) {
  return m_implementation ? m_implementation->ListenOn(hostOrderAddress, port) : -1;
}

int Socket::Listen(const Endpoint& endpoint) {
  return Listen(endpoint.Address().AddressHostOrder(), endpoint.GetPort());
}

int Socket::Accept(Socket& newFront) {
  return m_implementation ? m_implementation->AcceptFront(newFront) : -1;
}

int Socket::Connect(const std::string& host, std::uint16_t port) {
  return Connect(Endpoint(host, port));
}

int Socket::Connect(const Endpoint& endpoint) {
  return m_implementation ? m_implementation->Connect(endpoint) : -1;
}

long Socket::Send(const void* bytes, std::size_t count) {
  return m_implementation ? m_implementation->Send(bytes, count) : -1;
}

long Socket::Receive(void* buffer, std::size_t size) {
  return m_implementation ? m_implementation->Receive(buffer, size) : -1;
}

// A front with no implementation also gives SOCKET_NOT_OFFERED here, not the -1 of Send.
long Socket::SendTo(const void* bytes, std::size_t count, const Endpoint& to) {
  if (WinSocket* socket = Win())
    return socket->SendToEndpoint(bytes, count, to);
  return SOCKET_NOT_OFFERED;
}

long Socket::ReceiveFrom(void* buffer, std::size_t size, SocketAddress* from) {
  if (WinSocket* socket = Win())
    return socket->ReceiveFromEndpoint(buffer, size, from);
  return SOCKET_NOT_OFFERED;
}

int Socket::GetPeerName(Endpoint& out) {
  return m_implementation ? m_implementation->GetPeerName(out) : -1;
}

int Socket::GetSockName(Endpoint& out) {
  return m_implementation ? m_implementation->GetSockName(out) : -1;
}

int Socket::SetSendTimeout(int milliseconds) {
  WinSocket* socket = Win();
  // The mode is checked as well, because SetWinSocket can place a WinSocket in a front of another
  // mode.
  if (socket != nullptr && (m_mode == SOCKET_MODE_TCP || m_mode == SOCKET_MODE_UDP))
    return socket->SetSendTimeout(milliseconds);
  return -1;
}

int Socket::SetReceiveTimeout(int milliseconds) {
  WinSocket* socket = Win();
  if (socket != nullptr && (m_mode == SOCKET_MODE_TCP || m_mode == SOCKET_MODE_UDP))
    return socket->SetReceiveTimeout(milliseconds);
  return -1;
}

int Socket::SetMulticastInterface(const char* dottedAddress) {
  WinSocket* socket = Win();
  // Narrower than the time-outs above: a TCP front gets -1.
  if (socket != nullptr && m_mode == SOCKET_MODE_UDP)
    return socket->SetMulticastInterface(dottedAddress);
  return -1;
}

int Socket::AttachToNetManager(NetManager* manager) {
  // Checked first, so a front without an implementation never reaches EnsureNetManager.
  if (!m_implementation)
    return -1;
  if (manager == nullptr) {
    EnsureNetManager();
    manager = NetManager::Instance();
  }
  // Recorded before the attachment, so it stays set even when that returns an error.
  m_netManager = manager;
  return m_implementation->AttachToNetManager(manager);
}

int Socket::SetReceiveBufferSize(std::uint64_t bytes) {
  return m_implementation ? m_implementation->SetReceiveBufferSize(bytes) : -1;
}

// One body for the plain setters below: the member pointer picks the callback's field in the
// transport. It returns -1 before Create, and an earlier callback in that field is replaced.
template <typename Callback>
int Socket::StoreCallback(Callback TransportBase::*field, Callback callback) {
  TransportBase* t = Transport();
  if (t == nullptr)
    return -1;
  t->*field = std::move(callback);
  return 0;
}

int Socket::SetConnectedCallback(ConnectedCallback c) {
  return StoreCallback(&TransportBase::m_connectedCallback, std::move(c));
}
int Socket::SetErrorCallback(ErrorCallback c) {
  return StoreCallback(&TransportBase::m_errorCallback, std::move(c));
}
int Socket::SetAcceptedCallback(AcceptedCallback c) {
  return StoreCallback(&TransportBase::m_acceptedCallback, std::move(c));
}
int Socket::SetDataCallback(DataCallback c) {
  return StoreCallback(&TransportBase::m_dataCallback, std::move(c));
}
int Socket::SetPollCallback(PollCallback c) {
  return StoreCallback(&TransportBase::m_pollCallback, std::move(c));
}
int Socket::SetClosedCallback(ClosedCallback c) {
  return StoreCallback(&TransportBase::m_closedCallback, std::move(c));
}

// Goes to the WinSocket directly instead of through StoreCallback, so the refusal is
// SOCKET_NOT_OFFERED and not -1.
int Socket::SetDatagramCallback(DatagramCallback callback) {
  WinSocket* socket = Win();
  if (socket == nullptr)
    return SOCKET_NOT_OFFERED;
  socket->Transport().m_datagramCallback = std::move(callback);
  return 0;
}

// Callback and limit are set together, so changing one means passing the other again.
int Socket::SetConnectTimeoutCallback(ConnectTimeoutCallback callback, int seconds) {
  TransportBase* t = Transport();
  if (t == nullptr)
    return -1;
  t->m_connectTimeoutCallback = std::move(callback);
  t->m_connectTimeout = seconds;
  return 0;
}

int Socket::SetIdleTimeoutCallback(IdleTimeoutCallback callback, int seconds) {
  TransportBase* t = Transport();
  if (t == nullptr)
    return -1;
  t->m_idleTimeoutCallback = std::move(callback);
  t->m_idleTimeout = seconds;
  return 0;
}

// For this and the counters that follow, 0 can mean either nothing counted yet or no WinSocket
// behind the front.
std::uint64_t Socket::GetReceiveCount() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_receiveCount : 0;
}
std::uint64_t Socket::GetSendCount() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_sendCount : 0;
}
std::uint64_t Socket::GetBytesReceived() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_bytesReceived : 0;
}
std::uint64_t Socket::GetBytesSent() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_bytesSent : 0;
}
std::uint64_t Socket::GetLastSendSize() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_lastSendSize : 0;
}
std::uint64_t Socket::GetLastReceiveSize() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_lastReceiveSize : 0;
}
// Without a WinSocket the time is 0, so test for that before computing an age.
std::int64_t Socket::GetConnectStartTime() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_connectStartTime : 0;
}
std::int64_t Socket::GetLastReceiveTime() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_lastReceiveTime : 0;
}
std::int64_t Socket::GetLastSendTime() const {
  const WinSocket* socket = Win();
  return socket != nullptr ? socket->Transport().m_lastSendTime : 0;
}
// The rates come from WinSocket methods, not from stored transport fields like the counters above.
std::int64_t Socket::GetSendRate() const {
  WinSocket* socket = Win();
  return socket != nullptr ? socket->GetSendRate() : 0;
}
std::int64_t Socket::GetReceiveRate() const {
  WinSocket* socket = Win();
  return socket != nullptr ? socket->GetReceiveRate() : 0;
}

}  // namespace orvyn::net
