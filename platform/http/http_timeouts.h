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

// The same time-outs in the signed 32-bit milliseconds a system service takes: a longer one is
// cut to the longest it can be given, never wrapped into a negative or a short one; 0 and below
// stay 0.
struct HttpTimeoutsMs {
  std::int32_t connect = 0;
  std::int32_t silence = 0;
};
HttpTimeoutsMs HttpTimeoutsInMs(const HttpTimeouts& timeouts);

}  // namespace orvyn::platform
