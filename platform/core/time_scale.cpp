/*
 * Reads a divisor for waiting times from an environment variable and applies it; text that is not
 * a whole number in range counts as 1, which changes nothing.
 */
#include "platform/core/time_scale.h"

#include <cstdlib>

namespace orvyn::platform {

uint32_t ParseTimeScale(const char* text) noexcept {
  // strtoul would skip leading spaces and take a sign, so the first character must be a digit.
  if (text == nullptr || *text < '0' || *text > '9') {
    return 1;
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // Text left over, as in "2x", is refused; a number too large for strtoul comes back as its
  // maximum and fails the range test.
  if (*end != '\0' || value < 1 || value > kMaxTimeScale) {
    return 1;
  }
  return static_cast<uint32_t>(value);
}

uint32_t TimeScale() noexcept {
  // Read once, at the first call; later changes to the variable have no effect.
  static const uint32_t scale = ParseTimeScale(std::getenv(kTimeScaleVariable));
  return scale;
}

uint32_t ScaledWaitMs(uint32_t milliseconds) noexcept {
  if (milliseconds == 0) {
    return 0;
  }
  const uint32_t scaled = milliseconds / TimeScale();
  // A wait never shrinks to none: 5 ms at scale 10 divides to 0 and becomes 1.
  return scaled == 0 ? 1 : scaled;
}

}  // namespace orvyn::platform
