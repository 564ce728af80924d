#pragma once
// The libcurl backend of the HTTP seam: one multi handle and one backend thread per open session.
// HTTP/1.1 only, no redirects, no proxies from the environment, http and https only, certificates
// and host names always verified.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/http/http_platform.h"

namespace orvyn::platform {

struct HttpTimeouts {
  long connectMs = 60000;
  // A transfer that moves less than a byte a second for this long fails with HTTP_ERROR_TIMEOUT.
  long lowSpeedSeconds = 30;
};

// The time-outs a backend applies under a time scale of `scale` (ORVYN_TIME_SCALE): each lasts
// 1/scale of its time, as every other wait does, the silence bound in whole seconds rounded up
// (libcurl counts it so) and never below one.
HttpTimeouts ScaleHttpTimeouts(const HttpTimeouts& timeouts, uint32_t scale);

std::shared_ptr<HttpBackend> CreateCurlHttpBackend(const HttpTimeouts& timeouts = {});

// The most storage, in bytes, that a request of `backend` has held for response body bytes not
// yet read: a lagging reader pauses the transfer, so this stays near the reader's 1 MiB buffer
// whatever the body's size. 0 for a backend that is not the libcurl one.
std::size_t GetCurlHeldBodyPeak(const HttpBackend& backend);

}  // namespace orvyn::platform
