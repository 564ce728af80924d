/*
 * Holds one error number per thread, so a failure on one thread never overwrites another's.
 */
#include "platform/sockets/winsock_errors.h"

namespace orvyn::platform {

namespace {
thread_local int t_lastSocketError = 0;
}  // namespace

int GetLastSocketError() {
  return t_lastSocketError;
}

void SetLastSocketError(int code) {
  t_lastSocketError = code;
}

}  // namespace orvyn::platform
