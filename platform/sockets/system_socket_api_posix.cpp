/*
 * Carries out the layer's socket calls on POSIX descriptors and reports them by Windows Sockets
 * conventions. A method that takes a handle first turns it into a descriptor with ToFd, then makes
 * the system call and sends a failure through Fail, which records the translated errno and
 * supplies the -1. Addresses are converted to and from sockaddr_in at each call. A descriptor
 * belongs to the caller from Open or Accept until Close.
 */
#include "platform/sockets/system_socket_api.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/sockets/errno_to_winsock.h"
#include "platform/sockets/native_socket_address.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::platform {

namespace {

// Has to run straight after the failing call, because a further library call may overwrite errno.
int Fail() {
  SetLastSocketError(WinsockErrorFromErrno(errno));
  return -1;
}

// Handles above INT_MAX cannot be descriptors; they are reported as "not a socket".
bool ToFd(SocketHandle h, int* fd) {
  // INVALID_SOCKET_HANDLE, with all bits set, ends here too. Without this test the cast could turn
  // a large handle into some other open descriptor, such as 0x100000003 into 3.
  if (h > static_cast<SocketHandle>(INT_MAX)) {
    SetLastSocketError(WSAENOTSOCK);
    return false;
  }
  *fd = static_cast<int>(h);
  return true;
}

}  // namespace

int MaxListenBacklog() {
  return SOMAXCONN;
}

SystemSocketApi::SystemSocketApi() = default;

SocketHandle SystemSocketApi::Open(int type) {
  // Close-on-exec is set by the same call, so a fork and exec in another thread cannot slip in
  // between and inherit the descriptor.
  int fd = ::socket(AF_INET, (type != 0 ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Fail();
    return INVALID_SOCKET_HANDLE;
  }
  return static_cast<SocketHandle>(fd);
}

int SystemSocketApi::Close(SocketHandle h) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  // A failed close is reported and not retried: Linux releases the descriptor even when close is
  // interrupted, and a second try could close a number already in use again.
  return ::close(fd) == 0 ? 0 : Fail();
}

int SystemSocketApi::SetNonBlocking(SocketHandle h) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
    return Fail();
  return 0;
}

int SystemSocketApi::Bind(SocketHandle h, const SocketAddress& a) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  sockaddr_in sin = ToSockaddr(a);
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) == 0 ? 0 : Fail();
}

int SystemSocketApi::Listen(SocketHandle h, int backlog) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  return ::listen(fd, backlog) == 0 ? 0 : Fail();
}

SocketHandle SystemSocketApi::Accept(SocketHandle h) {
  int fd;
  if (!ToFd(h, &fd))
    return INVALID_SOCKET_HANDLE;
  // On Linux the accepted socket takes over neither O_NONBLOCK nor close-on-exec from the
  // listener: it starts out blocking, and close-on-exec is asked for again. The peer's address is
  // left to GetPeerName.
  int child = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (child < 0) {
    Fail();
    return INVALID_SOCKET_HANDLE;
  }
  return static_cast<SocketHandle>(child);
}

int SystemSocketApi::Connect(SocketHandle h, const SocketAddress& a) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  sockaddr_in sin = ToSockaddr(a);
  // On a non-blocking socket a connection still under way also comes back as -1, from EINPROGRESS.
  // Poll with wantWrite then shows when the attempt has ended, and GetPendingError how.
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) == 0 ? 0 : Fail();
}

long SystemSocketApi::Send(SocketHandle h, const void* bytes, std::size_t count) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  // Writing to a connection the peer has closed would raise SIGPIPE, which ends the process by
  // default; with MSG_NOSIGNAL it is an ordinary EPIPE failure. The result can be smaller than
  // count, and sending the rest is up to the caller.
  ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
  return n >= 0 ? static_cast<long>(n) : Fail();
}

long SystemSocketApi::Receive(SocketHandle h, void* buffer, std::size_t size) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  // On a stream, 0 for a non-empty buffer means that the peer has ended its side; it is not a
  // failure.
  ssize_t n = ::recv(fd, buffer, size, 0);
  return n >= 0 ? static_cast<long>(n) : Fail();
}

long SystemSocketApi::SendTo(SocketHandle h, const void* bytes, std::size_t count,
                             const SocketAddress& to) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  sockaddr_in sin = ToSockaddr(to);
  ssize_t n =
      ::sendto(fd, bytes, count, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
  return n >= 0 ? static_cast<long>(n) : Fail();
}

long SystemSocketApi::ReceiveFrom(SocketHandle h, void* buffer, std::size_t size,
                                  SocketAddress* from, bool* truncated) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  sockaddr_in sin{};
  // The call reads len as the room available and writes back the size used, so it must be set
  // before each call.
  socklen_t len = sizeof sin;
  // MSG_TRUNC makes the result the datagram's real length, which tells a cut datagram apart.
  ssize_t n = ::recvfrom(fd, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sin), &len);
  if (n < 0)
    return Fail();
  // For a 10-byte datagram and a 4-byte buffer n is 10: truncated becomes true and the method
  // returns 4, the bytes really stored.
  if (truncated != nullptr)
    *truncated = static_cast<std::size_t>(n) > size;
  if (from != nullptr)
    *from = FromSockaddr(sin);
  return static_cast<std::size_t>(n) > size ? static_cast<long>(size) : static_cast<long>(n);
}

int SystemSocketApi::GetPeerName(SocketHandle h, SocketAddress* out) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  sockaddr_in sin{};
  socklen_t len = sizeof sin;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&sin), &len) != 0)
    return Fail();
  *out = FromSockaddr(sin);
  return 0;
}

int SystemSocketApi::GetSockName(SocketHandle h, SocketAddress* out) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  sockaddr_in sin{};
  socklen_t len = sizeof sin;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) != 0)
    return Fail();
  *out = FromSockaddr(sin);
  return 0;
}

int SystemSocketApi::SetOption(SocketHandle h, SocketOption option, std::uint32_t value) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  int rc = -1;
  switch (option) {
    case SocketOption::ReuseAddress: {
      int v = static_cast<int>(value);
      rc = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v);
      break;
    }
    case SocketOption::NoDelay: {
      int v = static_cast<int>(value);
      rc = ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v);
      break;
    }
    case SocketOption::SendTimeoutMs:
    case SocketOption::ReceiveTimeoutMs: {
      // 2500 ms becomes 2 s and 500000 microseconds. A value of 0 switches the timeout off, so
      // calls wait without limit.
      timeval tv{};
      tv.tv_sec = value / 1000;
      tv.tv_usec = static_cast<suseconds_t>((value % 1000) * 1000);
      rc = ::setsockopt(fd, SOL_SOCKET,
                        option == SocketOption::SendTimeoutMs ? SO_SNDTIMEO : SO_RCVTIMEO, &tv,
                        sizeof tv);
      break;
    }
    case SocketOption::MulticastInterface: {
      in_addr a{};
      // The value arrives in host order, while in_addr holds network order.
      a.s_addr = htonl(value);
      rc = ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a);
      break;
    }
  }
  return rc == 0 ? 0 : Fail();
}

int SystemSocketApi::GetPendingError(SocketHandle h) {
  int fd;
  if (!ToFd(h, &fd))
    return -1;
  int err = 0;
  socklen_t len = sizeof err;
  // Reading SO_ERROR also clears it, so the caller has to keep the result; a second query normally
  // gives 0.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
    Fail();
    return -1;
  }
  // The pending error is the return value only; the last socket error is set just when the query
  // itself fails.
  return WinsockErrorFromErrno(err);
}

int SystemSocketApi::Poll(std::vector<PollRequest>& requests) {
  // Entry i belongs to request i, which is how the second loop finds its results again.
  std::vector<pollfd> fds(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    int fd;
    if (!ToFd(requests[i].handle, &fd))
      return -1;
    fds[i].fd = fd;
    // With wantError alone the mask is 0, which is enough: poll reports POLLERR, POLLHUP and
    // POLLNVAL without being asked.
    fds[i].events = static_cast<short>((requests[i].wantRead ? POLLIN : 0) |
                                       (requests[i].wantWrite ? POLLOUT : 0));
  }
  int n = ::poll(fds.data(), fds.size(), 0);
  if (n < 0)
    return Fail();
  int ready = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    PollRequest& r = requests[i];
    short ev = fds[i].revents;
    // poll succeeds even with a closed descriptor and marks just that entry. Here it fails the
    // whole call, as select would, and requests before it already hold their new results.
    if (ev & POLLNVAL) {
      SetLastSocketError(WSAENOTSOCK);
      return -1;
    }
    // As with select, a hang-up or an error makes a read-watched socket readable, so the
    // following receive reports it.
    r.readable = r.wantRead && (ev & (POLLIN | POLLHUP | POLLERR)) != 0;
    r.writable = r.wantWrite && (ev & POLLOUT) != 0;
    r.error = r.wantError && (ev & POLLERR) != 0;
    // A handle counts once, even when it is both readable and writable.
    if (r.readable || r.writable || r.error)
      ++ready;
  }
  return ready;
}

}  // namespace orvyn::platform
