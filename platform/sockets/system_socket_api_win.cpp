/*
 * Carries out the layer's socket calls on Windows Sockets and evens out places where these differ
 * from POSIX sockets. Methods cast the handle to a SOCKET, make the call and send a failure to
 * Fail, which records the system's error number and supplies the -1. The constructor starts the
 * library, which the other calls depend on. Cut datagrams, the mode of accepted sockets and failed
 * connects get extra steps, so that callers can treat both systems alike.
 */
#include "platform/sockets/system_socket_api.h"
// The system headers name the same error numbers as macros: ours are declared before them.
#include "platform/sockets/winsock_errors.h"
#include "platform/sockets/winsock_startup.h"

#include <mswsock.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>

#include "platform/sockets/native_socket_address.h"

namespace orvyn::platform {

namespace {

// Has to run before any further socket call, which could replace the thread's last error.
int Fail() {
  SetLastSocketError(WSAGetLastError());
  return -1;
}

// The invalid handle becomes INVALID_SOCKET through the cast, and the system itself refuses that
// as not a socket.
SOCKET ToSocket(SocketHandle h) {
  return static_cast<SOCKET>(h);
}

// Windows Sockets takes lengths as int. A larger size is cut to 2147483647, so a stream caller
// sees a short transfer instead of a negative length being passed on.
int ClampLength(std::size_t n) {
  return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

// The mode is set outright, not toggled; Accept relies on the false case to make a socket blocking
// again.
int SetBlockingMode(SOCKET s, bool nonBlocking) {
  u_long mode = nonBlocking ? 1 : 0;
  return ioctlsocket(s, FIONBIO, &mode) == 0 ? 0 : Fail();
}

// A datagram socket would otherwise report an ICMP port-unreachable for an earlier datagram as
// a reset on its next receive, which would end every exchange sharing the socket.
int StopUdpResetReports(SOCKET s) {
  BOOL report = FALSE;
  DWORD returned = 0;
  if (WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
               nullptr) == 0) {
    return 0;
  }
  // A would-block answer counts as success, so only other errors make Open give the socket up.
  return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : Fail();
}

// select's sets, sized for any number of handles (a plain fd_set holds only FD_SETSIZE).
class HandleSetBuffer {
 public:
  // The extra slot at the front holds the count: a capacity of 3 allocates 4 slots. make_unique
  // zeroes them.
  explicit HandleSetBuffer(std::size_t capacity)
      : m_storage(std::make_unique<SOCKET[]>(capacity + 1)) {}
  // There is no bounds test, so no more than capacity handles may be added. Poll keeps to this by
  // sizing each set for all requests and adding a request at most once to each.
  void Add(SOCKET s) { m_storage[1 + m_count++] = s; }
  bool Empty() const { return m_count == 0; }
  // The set as select takes it: the count, then the handles, laid out as in fd_set.
  fd_set* Get() {
    auto* set = reinterpret_cast<fd_set*>(m_storage.get());
    // The count reaches the buffer only here, so Get must follow the last Add and come before
    // select, which overwrites it with the number of ready handles.
    set->fd_count = m_count;
    // select takes null for a set with nothing to watch.
    return Empty() ? nullptr : set;
  }
  // Meaningful only after select, which leaves just the ready handles in the buffer. An empty set
  // keeps a count of 0 and matches nothing.
  bool Has(SOCKET s) {
    auto* set = reinterpret_cast<fd_set*>(m_storage.get());
    return FD_ISSET(s, set) != 0;
  }

 private:
  // SOCKET elements give the buffer the alignment that the handles need; the smaller count fits
  // into the first one.
  std::unique_ptr<SOCKET[]> m_storage;
  u_int m_count = 0;
};

// On 64-bit Windows a 4-byte count and 4 bytes of padding come before the handles, so these start
// at offset 8, the size of one SOCKET.
static_assert(offsetof(fd_set, fd_array) == sizeof(SOCKET),
              "the handle set buffer keeps the count in the first handle's slot");

}  // namespace

int MaxListenBacklog() {
  return SOMAXCONN;
}

SystemSocketApi::SystemSocketApi() {
  EnsureWinsockStarted();
}

SocketHandle SystemSocketApi::Open(int type) {
  // Not inherited by processes the suite starts, like the POSIX side's close-on-exec.
  SOCKET s = WSASocketW(AF_INET, type != 0 ? SOCK_DGRAM : SOCK_STREAM, 0, nullptr, 0,
                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    Fail();
    return INVALID_SOCKET_HANDLE;
  }
  if (type != 0 && StopUdpResetReports(s) != 0) {
    // Kept across the cleanup, so the caller learns why opening failed and not what closesocket
    // may leave behind.
    const int error = GetLastSocketError();
    closesocket(s);
    SetLastSocketError(error);
    return INVALID_SOCKET_HANDLE;
  }
  return static_cast<SocketHandle>(s);
}

int SystemSocketApi::Close(SocketHandle h) {
  return closesocket(ToSocket(h)) == 0 ? 0 : Fail();
}

int SystemSocketApi::SetNonBlocking(SocketHandle h) {
  return SetBlockingMode(ToSocket(h), true);
}

int SystemSocketApi::Bind(SocketHandle h, const SocketAddress& a) {
  sockaddr_in sin = ToSockaddr(a);
  return bind(ToSocket(h), reinterpret_cast<const sockaddr*>(&sin), sizeof sin) == 0 ? 0 : Fail();
}

int SystemSocketApi::Listen(SocketHandle h, int backlog) {
  return listen(ToSocket(h), backlog) == 0 ? 0 : Fail();
}

SocketHandle SystemSocketApi::Accept(SocketHandle h) {
  SOCKET child = accept(ToSocket(h), nullptr, nullptr);
  if (child == INVALID_SOCKET) {
    Fail();
    return INVALID_SOCKET_HANDLE;
  }
  // Windows hands the listener's non-blocking mode on to the accepted socket; the layer's
  // callers expect a blocking one, as accept gives on POSIX, and switch it themselves.
  SetHandleInformation(reinterpret_cast<HANDLE>(child), HANDLE_FLAG_INHERIT, 0);
  if (SetBlockingMode(child, false) != 0) {
    // Nobody else knows the accepted socket yet, so it must be closed here or it would leak; the
    // error that caused this is kept across the close.
    const int error = GetLastSocketError();
    closesocket(child);
    SetLastSocketError(error);
    return INVALID_SOCKET_HANDLE;
  }
  return static_cast<SocketHandle>(child);
}

int SystemSocketApi::Connect(SocketHandle h, const SocketAddress& a) {
  sockaddr_in sin = ToSockaddr(a);
  // On a non-blocking socket a connection under way fails with WSAEWOULDBLOCK, where POSIX gives
  // EINPROGRESS. Poll with wantWrite shows the end of the attempt, failed or not.
  return connect(ToSocket(h), reinterpret_cast<const sockaddr*>(&sin), sizeof sin) == 0 ? 0
                                                                                        : Fail();
}

long SystemSocketApi::Send(SocketHandle h, const void* bytes, std::size_t count) {
  // No counterpart to MSG_NOSIGNAL is needed, as Windows raises no signal for a closed connection.
  // The result can be smaller than count.
  int n = send(ToSocket(h), static_cast<const char*>(bytes), ClampLength(count), 0);
  return n != SOCKET_ERROR ? static_cast<long>(n) : Fail();
}

long SystemSocketApi::Receive(SocketHandle h, void* buffer, std::size_t size) {
  // On a stream, 0 for a non-empty buffer means that the peer has ended its side in good order.
  int n = recv(ToSocket(h), static_cast<char*>(buffer), ClampLength(size), 0);
  return n != SOCKET_ERROR ? static_cast<long>(n) : Fail();
}

long SystemSocketApi::SendTo(SocketHandle h, const void* bytes, std::size_t count,
                             const SocketAddress& to) {
  sockaddr_in sin = ToSockaddr(to);
  int n = sendto(ToSocket(h), static_cast<const char*>(bytes), ClampLength(count), 0,
                 reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
  return n != SOCKET_ERROR ? static_cast<long>(n) : Fail();
}

long SystemSocketApi::ReceiveFrom(SocketHandle h, void* buffer, std::size_t size,
                                  SocketAddress* from, bool* truncated) {
  sockaddr_in sin{};
  int len = sizeof sin;
  // Kept in a variable because it is also the result for a cut datagram: 10 bytes sent to a 4-byte
  // buffer give n = 4 and truncated true, the same answer as on POSIX.
  const int capacity = ClampLength(size);
  int n = recvfrom(ToSocket(h), static_cast<char*>(buffer), capacity, 0,
                   reinterpret_cast<sockaddr*>(&sin), &len);
  bool cut = false;
  if (n == SOCKET_ERROR) {
    // A datagram larger than the buffer fills it, loses the rest and fails with WSAEMSGSIZE.
    if (WSAGetLastError() != WSAEMSGSIZE)
      return Fail();
    cut = true;
    n = capacity;
  }
  if (truncated != nullptr)
    *truncated = cut;
  if (from != nullptr)
    *from = FromSockaddr(sin);
  return static_cast<long>(n);
}

int SystemSocketApi::GetPeerName(SocketHandle h, SocketAddress* out) {
  sockaddr_in sin{};
  int len = sizeof sin;
  if (getpeername(ToSocket(h), reinterpret_cast<sockaddr*>(&sin), &len) != 0)
    return Fail();
  *out = FromSockaddr(sin);
  return 0;
}

int SystemSocketApi::GetSockName(SocketHandle h, SocketAddress* out) {
  sockaddr_in sin{};
  int len = sizeof sin;
  if (getsockname(ToSocket(h), reinterpret_cast<sockaddr*>(&sin), &len) != 0)
    return Fail();
  *out = FromSockaddr(sin);
  return 0;
}

int SystemSocketApi::SetOption(SocketHandle h, SocketOption option, std::uint32_t value) {
  const SOCKET s = ToSocket(h);
  int rc = SOCKET_ERROR;
  switch (option) {
    case SocketOption::ReuseAddress: {
      // Reduced to 0 or 1, so any nonzero value switches the option on.
      BOOL v = value != 0;
      rc = setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&v), sizeof v);
      break;
    }
    case SocketOption::NoDelay: {
      BOOL v = value != 0;
      rc = setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&v), sizeof v);
      break;
    }
    case SocketOption::SendTimeoutMs:
    case SocketOption::ReceiveTimeoutMs: {
      // Windows takes these timeouts as a DWORD of milliseconds, not as a timeval, so the value
      // goes in unsplit. Here too 0 means waiting without limit.
      DWORD ms = value;
      rc = setsockopt(s, SOL_SOCKET,
                      option == SocketOption::SendTimeoutMs ? SO_SNDTIMEO : SO_RCVTIMEO,
                      reinterpret_cast<const char*>(&ms), sizeof ms);
      break;
    }
    case SocketOption::MulticastInterface: {
      in_addr a{};
      // The value arrives in host order, while in_addr holds network order.
      a.s_addr = htonl(value);
      rc = setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&a), sizeof a);
      break;
    }
  }
  return rc == 0 ? 0 : Fail();
}

int SystemSocketApi::GetPendingError(SocketHandle h) {
  int err = 0;
  int len = sizeof err;
  if (getsockopt(ToSocket(h), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0) {
    Fail();
    return -1;
  }
  // Already a Windows Sockets number, so it needs no translation. Reading it has cleared it on the
  // socket.
  return err;
}

// Sorts the requests into three sets, lets select cut each down to its ready handles, then asks
// the sets about every request again. The requests are written only after select has succeeded, so
// a failure leaves them as they were.
int SystemSocketApi::Poll(std::vector<PollRequest>& requests) {
  HandleSetBuffer readSet(requests.size());
  HandleSetBuffer writeSet(requests.size());
  HandleSetBuffer errorSet(requests.size());
  for (const PollRequest& r : requests) {
    const SOCKET s = ToSocket(r.handle);
    if (r.wantRead)
      readSet.Add(s);
    if (r.wantWrite)
      writeSet.Add(s);
    // A failed connect shows only in the error set on Windows, where POSIX also reports it as
    // writable; watching for writability watches for it too.
    if (r.wantError || r.wantWrite)
      errorSet.Add(s);
  }
  // select fails with WSAEINVAL when it gets no handle at all, so a poll that watches nothing is
  // answered here with 0.
  if (readSet.Empty() && writeSet.Empty() && errorSet.Empty()) {
    for (PollRequest& r : requests)
      r.readable = r.writable = r.error = false;
    return 0;
  }
  // Zero seconds make select return at once; a null pointer in its place would wait without limit.
  timeval immediate{0, 0};
  if (select(0, readSet.Get(), writeSet.Get(), errorSet.Get(), &immediate) == SOCKET_ERROR)
    return Fail();
  int ready = 0;
  for (PollRequest& r : requests) {
    const SOCKET s = ToSocket(r.handle);
    // The error set may hold this handle only because of wantWrite. After a failed connect such a
    // request gets writable true and error false, and GetPendingError tells the cause.
    const bool failed = (r.wantError || r.wantWrite) && errorSet.Has(s);
    r.readable = r.wantRead && readSet.Has(s);
    r.writable = r.wantWrite && (writeSet.Has(s) || failed);
    r.error = r.wantError && failed;
    // Counts requests and not events, so one that is both readable and writable adds 1.
    if (r.readable || r.writable || r.error)
      ++ready;
  }
  return ready;
}

}  // namespace orvyn::platform
