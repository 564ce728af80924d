/*
 * Checks the errno translation against literal numbers, so the expected values don't depend on the
 * header's constants, WSA_UNMAPPED apart. EINPROGRESS must give 10035 just as EWOULDBLOCK does,
 * and ENOENT stands for an errno without a counterpart.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/sockets/errno_to_winsock.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::platform {
namespace {

TEST(WinsockErrors, ErrnoMapsOntoWinsockNumbers) {
  struct Case {
    int errnoValue;
    int winsock;
  } cases[] = {
      {0, 0},
      {EWOULDBLOCK, 10035},
      {EINPROGRESS, 10035},
      {ECONNRESET, 10054},
      {ECONNREFUSED, 10061},
      {ETIMEDOUT, 10060},
      {ENOTCONN, 10057},
      {EINVAL, 10022},
      {ENOTSOCK, 10038},
      {EADDRINUSE, 10048},
      {EMSGSIZE, 10040},
      {ENOENT, WSA_UNMAPPED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WinsockErrorFromErrno(c.errnoValue), c.winsock) << c.errnoValue;
}

}  // namespace
}  // namespace orvyn::platform
