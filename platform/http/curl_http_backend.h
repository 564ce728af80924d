#pragma once
// The libcurl backend of the HTTP seam: one multi handle and one backend thread per open session.
// HTTP/1.1 only, redirects followed as the service we stand in for follows them (not from https to
// http, at most ten), no proxies from the environment, http and https only, certificates and host
// names always verified.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/http/http_platform.h"
#include "platform/http/http_timeouts.h"

namespace orvyn::platform {

std::shared_ptr<HttpBackend> CreateCurlHttpBackend(const HttpTimeouts& timeouts = {});

// The most storage, in bytes, that a request of `backend` has held for response body bytes not
// yet read: a lagging reader pauses the transfer, so this stays near the reader's 1 MiB buffer
// whatever the body's size. 0 for a backend that is not the libcurl one.
std::size_t GetCurlHeldBodyPeak(const HttpBackend& backend);

}  // namespace orvyn::platform
