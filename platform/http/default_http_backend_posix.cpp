/*
 * Forwards the default backend's creation and its held-body query straight to libcurl, adding no
 * state or logic.
 */
#include "platform/http/curl_http_backend.h"
#include "platform/http/default_http_backend.h"

namespace orvyn::platform {

std::shared_ptr<HttpBackend> CreateDefaultHttpBackend(const HttpTimeouts& timeouts) {
  return CreateCurlHttpBackend(timeouts);
}

std::size_t GetHeldBodyPeak(const HttpBackend& backend) {
  return GetCurlHeldBodyPeak(backend);
}

}  // namespace orvyn::platform
