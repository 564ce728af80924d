/*
 * Picks the shortest of the caller's cap, the scaled time left and, under a replaced clock, the
 * polling interval.
 */
#include "platform/ui/wait_slice.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/time_scale.h"
#include "platform/ui/message_loop.h"

namespace orvyn::platform::detail {

uint32_t RealWaitSlice(uint32_t timeoutMs, uint32_t elapsed, uint32_t cap) {
  uint32_t real = cap;
  if (timeoutMs != kWaitForever) {
    // Unsigned, so `elapsed` must not exceed `timeoutMs`.
    real = std::min(real, ScaledWaitMs(timeoutMs - elapsed));
  }
  if (&CurrentClock() != &DefaultSystemClock()) {
    real = std::min(real, kConditionPollMs);
  }
  return real;
}

}  // namespace orvyn::platform::detail
