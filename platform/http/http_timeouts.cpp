#include "platform/http/http_timeouts.h"

#include <algorithm>

namespace orvyn::platform {

HttpTimeouts ScaleHttpTimeouts(const HttpTimeouts& timeouts, std::uint32_t scale) {
  if (scale <= 1)
    return timeouts;
  HttpTimeouts scaled = timeouts;
  if (timeouts.connectMs > 0)
    scaled.connectMs = std::max(1L, timeouts.connectMs / static_cast<long>(scale));
  if (timeouts.lowSpeedSeconds > 0) {
    const long perScale = (timeouts.lowSpeedSeconds + static_cast<long>(scale) - 1) / scale;
    scaled.lowSpeedSeconds = std::max(1L, perScale);
  }
  return scaled;
}

}  // namespace orvyn::platform
