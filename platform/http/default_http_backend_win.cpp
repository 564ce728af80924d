/*
 * Forwards to WinHTTP the same two functions that the libcurl variant defines, so one program can
 * link only one.
 */
#include "platform/http/default_http_backend.h"
#include "platform/http/winhttp_http_backend.h"

namespace orvyn::platform {

std::shared_ptr<HttpBackend> CreateDefaultHttpBackend(const HttpTimeouts& timeouts) {
  return CreateWinHttpBackend(timeouts);
}

std::size_t GetHeldBodyPeak(const HttpBackend& backend) {
  return GetWinHttpHeldBodyPeak(backend);
}

}  // namespace orvyn::platform
