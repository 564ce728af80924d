#pragma once
// The WinHTTP backend of the HTTP seam (Windows): asynchronous WinHTTP, HTTP/1.1, redirects
// followed by WinHTTP's own policy (not from https to http), a proxy only when the session names
// one, certificates and host names verified by the system. A session given an authority file also
// trusts the servers that file's authorities sign, each for the host it is reached at.

#include <cstddef>
#include <memory>

#include "platform/http/http_platform.h"
#include "platform/http/http_timeouts.h"

namespace orvyn::platform {

std::shared_ptr<HttpBackend> CreateWinHttpBackend(const HttpTimeouts& timeouts = {});

// The largest buffer a request of `backend` has held for a body read in flight (reads land there
// and are copied into the reader's buffer when they complete); 0 for another backend.
std::size_t GetWinHttpHeldBodyPeak(const HttpBackend& backend);

}  // namespace orvyn::platform
