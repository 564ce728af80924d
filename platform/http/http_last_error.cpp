/*
 * Keeps the last error in a thread-local, so threads never see each other's failures.
 */
#include "platform/http/http_platform.h"

namespace orvyn::platform {

namespace {
thread_local std::uint32_t t_lastError = 0;
}

std::uint32_t HttpGetLastError() {
  return t_lastError;
}

void HttpSetLastError(std::uint32_t error) {
  t_lastError = error;
}

}  // namespace orvyn::platform
