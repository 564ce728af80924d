#pragma once
// The platform's own HTTP backend: libcurl on Linux, WinHTTP on Windows.

#include <cstddef>
#include <memory>

#include "platform/http/http_platform.h"
#include "platform/http/http_timeouts.h"

namespace orvyn::platform {

std::shared_ptr<HttpBackend> CreateDefaultHttpBackend(const HttpTimeouts& timeouts = {});

// The most storage, in bytes, that a request of `backend` has held for response body bytes its
// reader has not taken yet: it stays near the reader's receive buffer whatever the body's size.
// 0 for a backend that is not the platform's own.
std::size_t GetHeldBodyPeak(const HttpBackend& backend);

}  // namespace orvyn::platform
