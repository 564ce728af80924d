#pragma once
// The libcurl backend of the HTTP seam: one multi handle and one backend thread per open session.
// HTTP/1.1 only, no redirects, no proxies from the environment, http and https only, certificates
// and host names always verified.

#include <memory>

#include "platform/http/http_platform.h"

namespace orvyn::platform {

struct HttpTimeouts {
  long connectMs = 60000;
  // A transfer that moves less than a byte a second for this long fails with HTTP_ERROR_TIMEOUT.
  long lowSpeedSeconds = 30;
};

std::shared_ptr<HttpBackend> CreateCurlHttpBackend(const HttpTimeouts& timeouts = {});

}  // namespace orvyn::platform
