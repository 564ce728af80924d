/*
 * Drives one platform socket through its states, from Create to Close. OnReadiness takes the
 * readiness flags and uses m_state to choose between accepting, finishing a connect and reading;
 * the results go to the callbacks in m_transport. Send and receive paths report to RecordSend and
 * RecordReceive, which feed both the counters and the histories behind the rates. Listeners and
 * accepted sockets point at each other through m_children and m_parent, and Close cuts those
 * links, gives up the handle, tells the owner and leaves the poller, in that order.
 */
#include "net/socket/win_socket.h"

#include <algorithm>
#include <vector>

#include "net/socket/net_manager.h"
#include "net/socket/socket.h"
#include "net/socket/socket_poller.h"
#include "platform/sockets/net_clock.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {

namespace {

platform::SocketApi& Api() {
  return platform::CurrentSocketApi();
}
std::int64_t Now() {
  return platform::CurrentNetClock().Seconds();
}

// Option and name queries answer a small set of codes instead of the raw error.
int QueryResult(int rc, bool invalidArgumentHasCode) {
  if (rc == 0)
    return 0;
  // An error of 0 after a failed call is answered as WSAENOTSOCK too, so a failure never comes
  // back as 0, which means success.
  int e = platform::GetLastSocketError();
  if (e == platform::WSAENOTSOCK || e == 0)
    return platform::WSAENOTSOCK;
  if (invalidArgumentHasCode && e == platform::WSAEINVAL)
    return platform::WSAEINVAL;
  return 4096;
}

}  // namespace

WinSocket::WinSocket(Socket* owner) : m_owner(owner) {}

WinSocket::~WinSocket() {
  Close();
  // Close does nothing for a socket already closed, but its deletion may still be queued; the
  // poller is told to drop that request before this object goes away.
  if (m_deferredBy != nullptr)
    m_deferredBy->CancelDeferredDelete(this);
  DetachFamily();
  if (m_poller != nullptr)
    DetachFromPoller();
}

int WinSocket::SetNonBlocking() {
  // Before a handle exists only the wish is stored, and Create applies it; once the flag is set,
  // later calls do nothing.
  if (!m_nonBlocking) {
    m_nonBlocking = true;
    if (m_handle != platform::INVALID_SOCKET_HANDLE)
      Api().SetNonBlocking(m_handle);
  }
  return 0;
}

// Type 0 opens a TCP socket, which still has to connect or listen; any other type opens a datagram
// socket, which is ready at once. When opening fails, m_state keeps its earlier value.
int WinSocket::Create(int type) {
  m_type = type;
  m_handle = Api().Open(type != 0 ? 1 : 0);
  if (m_handle == platform::INVALID_SOCKET_HANDLE)
    return -1;
  // A datagram socket comes from the platform layer with ICMP port-unreachable reports already
  // kept out of its receives (Linux never gives them on an unconnected socket).
  if (type == 0)
    Api().SetOption(m_handle, platform::SocketOption::NoDelay, 1);
  if (m_nonBlocking)
    Api().SetNonBlocking(m_handle);
  m_state = type != 0 ? WINSOCKET_UDP_READY : WINSOCKET_CREATED;
  return 0;
}

int WinSocket::Close() {
  int state = m_state.load();
  if (state == WINSOCKET_NONE || state == WINSOCKET_CLOSED)
    return 0;
  DetachFamily();
  Api().Close(m_handle);
  // Set before the closed callback runs, so a Close called from inside it returns at once instead
  // of closing and notifying twice.
  m_state = WINSOCKET_CLOSED;
  if (HasOwner() && m_transport.m_closedCallback) {
    // A true answer queues the front for deletion, which needs a poller. m_deferredBy remembers
    // which one, because m_poller is usually cleared just below and the destructor still has to
    // cancel.
    if (m_transport.m_closedCallback(m_owner) && m_poller != nullptr) {
      m_poller->DeferDeleteSocket(this);
      m_deferredBy = m_poller;
    }
  }
  if (m_poller != nullptr && m_poller->DetachSocket(this) == 0)
    m_poller = nullptr;
  // The number may be reused by the next socket the process opens.
  m_handle = platform::INVALID_SOCKET_HANDLE;
  return 0;
}

int WinSocket::Bind(const SocketAddress& address) {
  Api().SetOption(m_handle, platform::SocketOption::ReuseAddress, 1);
  return Api().Bind(m_handle, address);
}

int WinSocket::Listen(int backlog) {
  return Api().Listen(m_handle, backlog);
}

// Three results: a new handle, 0 when there is nothing to take for now, or INVALID_SOCKET_HANDLE
// for a real failure. An interrupted call or a connection the peer gave up is no fault of the
// listener, so both count as 0.
SocketHandle WinSocket::Accept() {
  SocketHandle h = Api().Accept(m_handle);
  if (h != platform::INVALID_SOCKET_HANDLE)
    return h;
  int e = platform::GetLastSocketError();
  if (e == platform::WSAEINTR || e == platform::WSAEWOULDBLOCK || e == platform::WSAECONNABORTED)
    return 0;
  return platform::INVALID_SOCKET_HANDLE;
}

// Returns 0 when connected, -2 while the attempt is still in progress and -1 when it failed.
int WinSocket::Connect(const SocketAddress& address) {
  if (Api().Connect(m_handle, address) == 0)
    return 0;
  return platform::GetLastSocketError() == platform::WSAEWOULDBLOCK ? -2 : -1;
}

long WinSocket::SendTo(const void* bytes, std::size_t count, const SocketAddress& to) {
  long n = Api().SendTo(m_handle, bytes, count, to);
  if (n >= 0)
    return n;
  return platform::GetLastSocketError() == platform::WSAEWOULDBLOCK ? 0 : -1;
}

// 0 is a valid empty datagram, so having nothing to read needs its own code, -2.
long WinSocket::ReceiveFrom(void* buffer, std::size_t size, SocketAddress* from) {
  bool truncated = false;
  long n = Api().ReceiveFrom(m_handle, buffer, size, from, &truncated);
  if (n < 0)
    return platform::GetLastSocketError() == platform::WSAEWOULDBLOCK ? -2 : -1;
  if (truncated)
    return RECEIVE_DATAGRAM_TOO_LARGE;
  return n;
}

int WinSocket::GetPeerName(SocketAddress* out) {
  int rc = Api().GetPeerName(m_handle, out);
  if (rc == 0)
    return 0;
  int e = platform::GetLastSocketError();
  if (e == platform::WSAENOTSOCK)
    return platform::WSAENOTSOCK;
  if (e == platform::WSAENOTCONN)
    return platform::WSAENOTCONN;
  return 4096;
}

int WinSocket::GetSockName(SocketAddress* out) {
  return QueryResult(Api().GetSockName(m_handle, out), true);
}

int WinSocket::SetSendTimeout(int milliseconds) {
  return QueryResult(Api().SetOption(m_handle, platform::SocketOption::SendTimeoutMs,
                                     static_cast<std::uint32_t>(milliseconds)),
                     true);
}

int WinSocket::SetReceiveTimeout(int milliseconds) {
  return QueryResult(Api().SetOption(m_handle, platform::SocketOption::ReceiveTimeoutMs,
                                     static_cast<std::uint32_t>(milliseconds)),
                     true);
}

int WinSocket::SetMulticastInterface(const char* dottedAddress) {
  auto address = platform::ParseDottedIPv4(dottedAddress != nullptr ? dottedAddress : "");
  if (!address)
    return platform::WSAEINVAL;
  return QueryResult(
      Api().SetOption(m_handle, platform::SocketOption::MulticastInterface, *address), true);
}

int WinSocket::GetPendingError() {
  return Api().GetPendingError(m_handle);
}

// A full send buffer gives 0 and keeps the connection; other errors close it. The result can be
// smaller than count, and only the bytes taken are recorded.
long WinSocket::Send(const void* bytes, std::size_t count) {
  if (m_state != WINSOCKET_OPEN)
    return -1;
  long n = Api().Send(m_handle, bytes, count);
  if (n < 0) {
    if (platform::GetLastSocketError() == platform::WSAEWOULDBLOCK)
      return 0;
    Close();
    return -1;
  }
  if (n > 0)
    RecordSend(Now(), static_cast<std::uint64_t>(n));
  return n;
}

long WinSocket::Receive(void* buffer, std::size_t size) {
  long n = Api().Receive(m_handle, buffer, size);
  if (n < 0) {
    if (platform::GetLastSocketError() == platform::WSAEWOULDBLOCK)
      return -2;
    Close();
    return -1;
  }
  RecordReceive(Now(), static_cast<std::uint64_t>(n));
  return n;
}

int WinSocket::BindTo(std::uint32_t hostOrderAddress, std::uint16_t port) {
  if (Bind(SocketAddress::FromHostOrder(hostOrderAddress, port)) != 0) {
    Close();
    return -1;
  }
  return 0;
}

int WinSocket::ListenOn(std::uint32_t hostOrderAddress, std::uint16_t port) {
  if (BindTo(hostOrderAddress, port) != 0)
    return -1;
  return StartListening();
}

int WinSocket::AcceptFront(Socket& newFront) {
  std::shared_ptr<WinSocket> child = newFront.GetWinSocket();
  if (!child) {
    child = std::make_shared<WinSocket>(&newFront);
    newFront.SetWinSocket(child);
  }
  return static_cast<int>(AcceptInto(*child));
}

// Non-blocking mode comes first because a pump must not stall on one socket. A socket that already
// has a poller keeps it and reports success.
int WinSocket::AttachToNetManager(NetManager* manager) {
  SetNonBlocking();
  // A full poller set refuses the socket; that is reported rather than leaving it unwatched.
  if (GetPoller() == nullptr && AttachToPoller(manager->GetPoller()) != 0)
    return -1;
  return 0;
}

void WinSocket::ReleaseFront(Socket& front) {
  if (m_owner == &front)
    m_owner = nullptr;
}

int WinSocket::StartListening() {
  if (Listen(platform::MaxListenBacklog()) != 0) {
    Close();
    return -1;
  }
  m_state = WINSOCKET_LISTENING;
  if (m_poller != nullptr)
    m_poller->WatchSocket(this, WATCH_NONE);
  return 0;
}

int WinSocket::ConnectTo(const Endpoint& endpoint) {
  int rc = Connect(endpoint.Address());
  // While the connect is pending this time stays set and CheckTimeouts measures from it; an
  // attempt that ended at once clears it again below.
  m_transport.m_connectStartTime = Now();
  if (rc == -2) {
    if (m_poller != nullptr)
      m_poller->WatchSocket(this, WATCH_WRITABLE);
    m_state = WINSOCKET_CONNECTING;
    return 0;
  }
  m_transport.m_connectStartTime = 0;
  if (rc != 0) {
    // An immediate failure is reported as -1 instead of a Winsock code, and only with a poller
    // attached; without one the return value is the only report.
    if (HasOwner() && m_poller != nullptr && m_transport.m_errorCallback)
      m_transport.m_errorCallback(m_owner, -1);
    Close();
    return -1;
  }
  // Opening counts as a receive time, so the idle check has a starting point even if no byte ever
  // arrives: opened at 1000 with a limit of 1800, it fires at 2800.
  m_transport.m_lastReceiveTime = Now();
  if (m_poller != nullptr)
    m_poller->WatchSocket(this, WATCH_READABLE);
  m_state = WINSOCKET_OPEN;
  if (HasOwner() && m_poller != nullptr && m_transport.m_connectedCallback)
    m_transport.m_connectedCallback(m_owner, 0);
  return 0;
}

std::int64_t WinSocket::AcceptInto(WinSocket& child) {
  SocketHandle h = Accept();
  if (h == platform::INVALID_SOCKET_HANDLE)
    return -1;
  if (h == 0)
    return 0;
  AddChild(&child);
  child.m_handle = h;
  if (m_poller != nullptr) {
    // AttachToPoller refuses a socket in state WINSOCKET_NONE, so the child needs a state before
    // it attaches.
    child.m_state = WINSOCKET_CREATED;
    child.SetNonBlocking();
    child.SetReceiveBufferSize(m_receiveBufferSize);
    child.AttachToPoller(m_poller);
    child.SetPollInterest(WATCH_READABLE);
  }
  child.m_state = WINSOCKET_OPEN;
  child.m_transport.m_lastReceiveTime = Now();
  return static_cast<std::int64_t>(h);
}

Socket* WinSocket::AcceptPending() {
  SocketHandle h = Accept();
  if (h == 0 || h == platform::INVALID_SOCKET_HANDLE)
    return nullptr;
  auto front = std::make_unique<Socket>(0);
  auto child = std::make_shared<WinSocket>(front.get());
  AddChild(child.get());
  child->m_state = WINSOCKET_CREATED;
  front->SetWinSocket(child);
  // Must be in place before SetNonBlocking, which sets its flag on the first call and would not
  // return to a handle filled in later.
  child->m_handle = h;
  child->SetNonBlocking();
  child->SetReceiveBufferSize(m_receiveBufferSize);
  child->AttachToPoller(m_poller);
  child->SetPollInterest(WATCH_READABLE);
  child->m_state = WINSOCKET_OPEN;
  child->m_transport.m_lastReceiveTime = Now();
  Socket* raw = front.get();
  if (HasOwner() && m_transport.m_acceptedCallback) {
    m_transport.m_acceptedCallback(m_owner, std::move(front));
    return raw;
  }
  // Nobody takes the connection: it is closed with its front.
  return nullptr;
}

long WinSocket::SendToEndpoint(const void* bytes, std::size_t count, const Endpoint& to) {
  long n = SendTo(bytes, count, to.Address());
  if (n > 0)
    RecordSend(Now(), static_cast<std::uint64_t>(n));
  if (n == -1)
    Close();
  return n;
}

long WinSocket::ReceiveFromEndpoint(void* buffer, std::size_t size, SocketAddress* from) {
  long n = ReceiveFrom(buffer, size, from);
  if (n >= 0)
    RecordReceive(Now(), static_cast<std::uint64_t>(n));
  if (n == -1)
    Close();
  return n;
}

int WinSocket::GetPeerEndpoint(Endpoint& out) {
  SocketAddress a;
  int rc = GetPeerName(&a);
  if (rc == 0)
    out = Endpoint(a, 0);
  return rc;
}

int WinSocket::GetLocalEndpoint(Endpoint& out) {
  SocketAddress a;
  int rc = GetSockName(&a);
  if (rc == 0)
    out = Endpoint(a, 0);
  return rc;
}

int WinSocket::SetReceiveBufferSize(std::uint64_t bytes) {
  std::lock_guard lock(m_lock);
  m_receiveBufferSize = bytes;
  for (WinSocket* child : m_children)
    child->SetReceiveBufferSize(bytes);
  return 0;
}

std::int64_t WinSocket::Rate(const std::deque<TrafficSample>& history) {
  std::lock_guard lock(m_lock);
  if (history.empty())
    return 0;
  // Samples sharing one second would mean dividing by zero, so they give 0. Three samples of 500
  // at times 10, 10 and 12 give 1500 / 2 = 750.
  std::int64_t span = history.back().time - history.front().time;
  if (span == 0)
    return 0;
  std::int64_t sum = 0;
  for (const TrafficSample& s : history)
    sum += s.bytes;
  return sum / span;
}

std::int64_t WinSocket::GetSendRate() {
  return Rate(m_sendHistory);
}
std::int64_t WinSocket::GetReceiveRate() {
  return Rate(m_receiveHistory);
}

int WinSocket::AttachToPoller(SocketPoller* poller) {
  if (m_state <= WINSOCKET_NONE || m_poller != nullptr || poller == nullptr)
    return -1;
  if (poller->AttachSocket(this) != 0)
    return -1;  // a full set refuses the socket
  m_poller = poller;
  // A datagram socket can receive straight away; a TCP socket gets its interest later, from
  // listening, connecting or being accepted.
  if (m_state == WINSOCKET_UDP_READY)
    poller->WatchSocket(this, WATCH_READABLE);
  return 0;
}

int WinSocket::DetachFromPoller() {
  if (m_poller == nullptr || m_poller->DetachSocket(this) != 0)
    return -1;
  m_poller = nullptr;
  return 0;
}

void WinSocket::SetPollInterest(int kind) {
  if (m_poller != nullptr)
    m_poller->WatchSocket(this, kind);
}

int WinSocket::OnReadiness(bool readable, bool writable, bool error) {
  switch (m_state.load()) {
    case WINSOCKET_LISTENING:
      if (readable)
        AcceptPending();
      break;
    case WINSOCKET_CONNECTING:
      // A failed connect may show up as an error without ever becoming writable, so either flag
      // ends the wait and CompleteConnect asks for the outcome.
      if (writable || error)
        CompleteConnect();
      break;
    case WINSOCKET_OPEN:
      if (readable)
        return ReceiveReadyTcp();
      break;
    case WINSOCKET_UDP_READY:
      if (readable)
        return ReceiveReadyUdp();
      break;
    default:
      break;
  }
  return 0;
}

void WinSocket::CompleteConnect() {
  int err = GetPendingError();
  m_transport.m_connectStartTime = 0;
  if (err == 0) {
    m_transport.m_lastReceiveTime = Now();
    m_state = WINSOCKET_OPEN;
    if (HasOwner() && m_transport.m_connectedCallback)
      m_transport.m_connectedCallback(m_owner, 0);
    return;
  }
  if (HasOwner() && m_transport.m_errorCallback)
    m_transport.m_errorCallback(m_owner, err);
  if (m_state != WINSOCKET_CLOSED)
    Close();
}

int WinSocket::ReceiveReadyTcp() {
  // One zeroed byte more than is ever read, so a zero follows the data: with a size of 16, at most
  // 16 of 17 bytes are filled.
  std::vector<std::uint8_t> buffer(m_receiveBufferSize + 1, 0);
  long n = Api().Receive(m_handle, buffer.data(), m_receiveBufferSize);
  if (n < 0) {
    if (platform::GetLastSocketError() == platform::WSAEWOULDBLOCK)
      return -2;
    Close();
    return -1;
  }
  RecordReceive(Now(), static_cast<std::uint64_t>(n));
  // The callback also gets the count of 0 that marks end of stream, and gets it before Close runs
  // the closed callback.
  if (HasOwner() && m_transport.m_dataCallback)
    m_transport.m_dataCallback(m_owner, buffer.data(), static_cast<int>(n));
  if (n == 0)
    Close();
  return 0;
}

int WinSocket::ReceiveReadyUdp() {
  std::vector<std::uint8_t> buffer(m_receiveBufferSize + 1, 0);
  SocketAddress from;
  long n = ReceiveFrom(buffer.data(), m_receiveBufferSize, &from);
  // Tested before the general failure check, so an oversize datagram is dropped, unrecorded, and
  // the socket stays open.
  if (n == RECEIVE_DATAGRAM_TOO_LARGE)
    return 0;
  if (n == -2)
    return -2;
  if (n < 0) {
    Close();
    return -1;
  }
  RecordReceive(Now(), static_cast<std::uint64_t>(n));
  if (HasOwner() && m_transport.m_datagramCallback) {
    m_transport.m_datagramCallback(m_owner, buffer.data(), static_cast<int>(n), from);
  }
  return 0;
}

void WinSocket::OnPoll() {
  if (HasOwner() && m_transport.m_pollCallback)
    m_transport.m_pollCallback(m_owner);
}

bool WinSocket::CheckTimeouts() {
  return m_transport.CheckTimeouts(m_owner, Now());
}

void WinSocket::AddChild(WinSocket* child) {
  std::lock_guard lock(m_lock);
  child->m_parent = this;
  m_children.insert(child);
}

void WinSocket::DetachFamily() {
  std::lock_guard lock(m_lock);
  while (!m_children.empty()) {
    WinSocket* child = *m_children.begin();
    m_children.erase(m_children.begin());
    // The child forgets its parent before closing; otherwise its own DetachFamily would reach back
    // and change m_children, and take m_lock, in the middle of this loop.
    child->m_parent = nullptr;
    child->Close();
  }
  if (m_parent != nullptr) {
    WinSocket* parent = m_parent;
    m_parent = nullptr;
    std::lock_guard parentLock(parent->m_lock);
    parent->m_children.erase(this);
  }
}

void WinSocket::AddSendSample(std::int64_t time, std::int64_t bytes) {
  // With the size at 64, a 65th sample finds 64 > 63 and drops the oldest, so the limit is never
  // passed.
  if (m_sendHistory.size() > TRAFFIC_HISTORY_SIZE - 1)
    m_sendHistory.pop_front();
  m_sendHistory.push_back({time, bytes});
}

void WinSocket::AddReceiveSample(std::int64_t time, std::int64_t bytes) {
  if (m_receiveHistory.size() > TRAFFIC_HISTORY_SIZE - 1)
    m_receiveHistory.pop_front();
  m_receiveHistory.push_back({time, bytes});
}

void WinSocket::RecordSend(std::int64_t time, std::uint64_t bytes) {
  m_transport.CountSend(time, bytes);
  AddSendSample(time, static_cast<std::int64_t>(bytes));
}

void WinSocket::RecordReceive(std::int64_t time, std::uint64_t bytes) {
  // End of stream and empty datagrams arrive here with 0 bytes; they still count as a receive and
  // restart the idle time.
  m_transport.CountReceive(time, bytes);
  AddReceiveSample(time, static_cast<std::int64_t>(bytes));
}

void WinSocket::NotifyClosed() {
  // Does the owner's part of Close alone, with the same deferred deletion, and leaves the handle
  // and m_state as they are.
  if (!HasOwner() || !m_transport.m_closedCallback)
    return;
  if (m_transport.m_closedCallback(m_owner) && m_poller != nullptr) {
    m_poller->DeferDeleteSocket(this);
    m_deferredBy = m_poller;
  }
}

}  // namespace orvyn::net
