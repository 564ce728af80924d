/*
 * Translates errno values into Winsock numbers by searching a constant table from the top. Zero
 * stays zero, and a value without a row becomes WSA_UNMAPPED.
 */
#include "platform/sockets/errno_to_winsock.h"

#include <cerrno>

#include "platform/sockets/winsock_errors.h"

namespace orvyn::platform {

namespace {

struct ErrnoMapping {
  int errnoValue;
  int winsock;
};

// Several errno values may share a Winsock number, so the mapping cannot be reversed: EMFILE and
// ENFILE both give WSAEMFILE. On Linux EWOULDBLOCK has the value of EAGAIN, so that row covers
// both.
constexpr ErrnoMapping kErrnoTable[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK},  // a non-blocking connect in progress is would-block on Winsock
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

}  // namespace

int WinsockErrorFromErrno(int errnoValue) {
  // No row holds 0, so without this check success would come back as WSA_UNMAPPED.
  if (errnoValue == 0)
    return 0;
  // The first matching row decides, so a second row for the same errno value would have no effect.
  for (const ErrnoMapping& m : kErrnoTable) {
    if (m.errnoValue == errnoValue)
      return m.winsock;
  }
  return WSA_UNMAPPED;
}

}  // namespace orvyn::platform
