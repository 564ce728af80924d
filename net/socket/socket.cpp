#include "net/socket/socket.h"

#include "net/rudp/reliable_session.h"
#include "net/rudp/reliable_udp_connection.h"
#include "net/socket/net_manager.h"
#include "net/socket/win_socket.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {

Socket::Socket(int mode) : m_mode(mode) {}

Socket::~Socket() {
  if (m_connection)
    m_connection->Release();
  // The implementations must not call back into a front that is going away.
  if (m_session && m_session->GetOwner() == this)
    m_session->ReleaseOwner();
  if (m_socket && m_socket->GetOwner() == this)
    m_socket->SetOwner(nullptr);
  m_session.reset();
  m_connection.reset();
  m_socket.reset();
}

int Socket::Create() {
  switch (m_mode) {
    case SOCKET_MODE_TCP:
    case SOCKET_MODE_UDP:
      m_socket = std::make_shared<WinSocket>(this);
      m_connection.reset();
      m_session.reset();
      return m_socket->Create(m_mode);
    case SOCKET_MODE_RELIABLE_UDP:
      m_socket.reset();
      m_connection = std::make_shared<ReliableUdpConnection>(this);
      m_session.reset();
      return m_connection->Create(m_mode);
    case SOCKET_MODE_SESSION:
      m_socket.reset();
      m_connection.reset();
      m_session = ReliableSession::Make(this, nullptr, nullptr);
      return m_session->Create(m_mode);
    default:
      return -1;
  }
}

TransportBase* Socket::Transport() const {
  if (m_socket)
    return &m_socket->Transport();
  if (m_connection)
    return &m_connection->Transport();
  if (m_session)
    return &m_session->Transport();
  return nullptr;
}

int Socket::Close() {
  if (m_socket)
    return m_socket->Close();
  if (m_connection)
    return m_connection->Close();
  if (m_session)
    return m_session->Close();
  return -1;
}

std::int64_t Socket::GetHandle() const {
  if (m_socket)
    return static_cast<std::int64_t>(m_socket->GetHandle());
  return SOCKET_NOT_OFFERED;
}

int Socket::GetStatus() const {
  if (m_socket)
    return m_socket->GetState();
  if (m_connection)
    return m_connection->GetStatus();
  if (m_session)
    return m_session->GetStatus();
  return 0;
}

int Socket::Bind(std::uint16_t port) {
  return Bind(0u, port);
}

int Socket::Bind(std::uint32_t hostOrderAddress, std::uint16_t port) {
  if (m_socket)
    return m_socket->BindTo(hostOrderAddress, port);
  return SOCKET_NOT_OFFERED;
}

int Socket::Bind(const Endpoint& endpoint) {
  return Bind(endpoint.Address().AddressHostOrder(), endpoint.GetPort());
}

int Socket::ListenOnConnection(std::uint16_t port, std::uint32_t address) {
  if (m_connection) {
    int rc = m_connection->Bind(address, port);
    if (rc != 0)
      return rc;
    return m_connection->Listen();
  }
  int rc = m_session->Bind(address, port);
  if (rc != 0)
    return rc;
  return m_session->Listen();
}

int Socket::Listen(std::uint16_t port) {
  return Listen(0u, port);
}

int Socket::Listen(std::uint32_t hostOrderAddress, std::uint16_t port) {
  if (m_socket) {
    if (m_socket->BindTo(hostOrderAddress, port) != 0)
      return -1;
    return m_socket->StartListening();
  }
  if (m_connection || m_session)
    return ListenOnConnection(port, hostOrderAddress);
  return -1;
}

int Socket::Listen(const Endpoint& endpoint) {
  return Listen(endpoint.Address().AddressHostOrder(), endpoint.GetPort());
}

int Socket::Accept(Socket& newFront) {
  if (m_socket) {
    if (!newFront.m_socket)
      newFront.m_socket = std::make_shared<WinSocket>(&newFront);
    return static_cast<int>(m_socket->AcceptInto(*newFront.m_socket));
  }
  if (m_connection) {
    if (!newFront.m_connection)
      newFront.m_connection = std::make_shared<ReliableUdpConnection>(&newFront);
    return m_connection->Accept(newFront.m_connection);
  }
  if (m_session)
    return m_session->Accept(newFront);
  return -1;
}

int Socket::Connect(const std::string& host, std::uint16_t port) {
  return Connect(Endpoint(host, port));
}

int Socket::Connect(const Endpoint& endpoint) {
  if (m_socket)
    return m_socket->ConnectTo(endpoint);
  if (m_connection)
    return m_connection->Connect(endpoint);
  if (m_session)
    return m_session->Connect(endpoint);
  return -1;
}

long Socket::Send(const void* bytes, std::size_t count) {
  if (m_socket)
    return m_socket->Send(bytes, count);
  if (m_connection)
    return m_connection->Send(bytes, count);
  if (m_session)
    return m_session->Send(bytes, count);
  return -1;
}

long Socket::Receive(void* buffer, std::size_t size) {
  if (m_socket)
    return m_socket->Receive(buffer, size);
  if (m_connection)
    return m_connection->Receive(buffer, size);
  if (m_session)
    return m_session->Receive(buffer, size);
  return -1;
}

long Socket::SendTo(const void* bytes, std::size_t count, const Endpoint& to) {
  if (m_socket)
    return m_socket->SendToEndpoint(bytes, count, to);
  return SOCKET_NOT_OFFERED;
}

long Socket::ReceiveFrom(void* buffer, std::size_t size, SocketAddress* from) {
  if (m_socket)
    return m_socket->ReceiveFromEndpoint(buffer, size, from);
  return SOCKET_NOT_OFFERED;
}

int Socket::GetPeerName(Endpoint& out) {
  if (m_socket)
    return m_socket->GetPeerEndpoint(out);
  if (m_connection)
    return m_connection->GetPeerName(out);
  if (m_session)
    return m_session->GetPeerName(out);
  return -1;
}

int Socket::GetSockName(Endpoint& out) {
  if (m_socket)
    return m_socket->GetLocalEndpoint(out);
  if (m_connection)
    return m_connection->GetSockName(out);
  if (m_session)
    return m_session->GetSockName(out);
  return -1;
}

int Socket::SetSendTimeout(int milliseconds) {
  if (m_socket && (m_mode == SOCKET_MODE_TCP || m_mode == SOCKET_MODE_UDP))
    return m_socket->SetSendTimeout(milliseconds);
  return -1;
}

int Socket::SetReceiveTimeout(int milliseconds) {
  if (m_socket && (m_mode == SOCKET_MODE_TCP || m_mode == SOCKET_MODE_UDP)) {
    return m_socket->SetReceiveTimeout(milliseconds);
  }
  return -1;
}

int Socket::SetMulticastInterface(const char* dottedAddress) {
  if (m_socket && m_mode == SOCKET_MODE_UDP)
    return m_socket->SetMulticastInterface(dottedAddress);
  return -1;
}

int Socket::AttachToNetManager(NetManager* manager) {
  if (!m_socket && !m_connection && !m_session)
    return -1;
  if (manager == nullptr) {
    EnsureNetManager();
    manager = NetManager::Instance();
  }
  if (m_socket) {
    m_netManager = manager;
    m_socket->SetNonBlocking();
    // A full poller set refuses the socket; that is reported rather than leaving it unwatched.
    if (m_socket->GetPoller() == nullptr && m_socket->AttachToPoller(manager->GetPoller()) != 0)
      return -1;
    return 0;
  }
  if (m_connection) {
    m_netManager = manager;
    return m_connection->SetNonBlocking(manager);
  }
  if (m_session) {
    m_netManager = manager;
    return m_session->SetNonBlocking(manager);
  }
  return -1;
}

int Socket::SetReceiveBufferSize(std::uint64_t bytes) {
  if (m_socket)
    return m_socket->SetReceiveBufferSize(bytes);
  if (m_connection)
    return m_connection->SetReceiveBufferSize(bytes);
  if (m_session)
    return m_session->SetReceiveBufferSize(bytes);
  return -1;
}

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

int Socket::SetDatagramCallback(DatagramCallback callback) {
  if (!m_socket)
    return SOCKET_NOT_OFFERED;
  m_socket->Transport().m_datagramCallback = std::move(callback);
  return 0;
}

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

std::uint64_t Socket::GetReceiveCount() const {
  return m_socket ? m_socket->Transport().m_receiveCount : 0;
}
std::uint64_t Socket::GetSendCount() const {
  return m_socket ? m_socket->Transport().m_sendCount : 0;
}
std::uint64_t Socket::GetBytesReceived() const {
  return m_socket ? m_socket->Transport().m_bytesReceived : 0;
}
std::uint64_t Socket::GetBytesSent() const {
  return m_socket ? m_socket->Transport().m_bytesSent : 0;
}
std::uint64_t Socket::GetLastSendSize() const {
  return m_socket ? m_socket->Transport().m_lastSendSize : 0;
}
std::uint64_t Socket::GetLastReceiveSize() const {
  return m_socket ? m_socket->Transport().m_lastReceiveSize : 0;
}
std::int64_t Socket::GetConnectStartTime() const {
  return m_socket ? m_socket->Transport().m_connectStartTime : 0;
}
std::int64_t Socket::GetLastReceiveTime() const {
  return m_socket ? m_socket->Transport().m_lastReceiveTime : 0;
}
std::int64_t Socket::GetLastSendTime() const {
  return m_socket ? m_socket->Transport().m_lastSendTime : 0;
}
std::int64_t Socket::GetSendRate() const {
  return m_socket ? m_socket->GetSendRate() : 0;
}
std::int64_t Socket::GetReceiveRate() const {
  return m_socket ? m_socket->GetReceiveRate() : 0;
}

}  // namespace orvyn::net
