#pragma once
// The time-outs every HTTP backend applies: connect 60 s, and no more than 30 s without a byte,
// never a total time-out (patch files are large).

#include <cstdint>

namespace orvyn::platform {

struct HttpTimeouts {
  long connectMs = 60000;
  // A transfer that moves less than a byte a second for this long fails with HTTP_ERROR_TIMEOUT.
  long lowSpeedSeconds = 30;
};

// The time-outs a backend applies under a time scale of `scale` (ORVYN_TIME_SCALE): each lasts
// 1/scale of its time, as every other wait does, the silence bound in whole seconds rounded up
// (libcurl counts it so) and never below one.
HttpTimeouts ScaleHttpTimeouts(const HttpTimeouts& timeouts, std::uint32_t scale);

}  // namespace orvyn::platform
