#pragma once
// How long the waits of the message loop block at a time. Internal to platform/ui.
#include <cstdint>

namespace orvyn::platform::detail {

// How often a condition without a wake of its own is asked again.
inline constexpr uint32_t kConditionPollMs = 5;

// Real milliseconds to block for at most, given the time left on CurrentClock (`timeoutMs` may be
// kWaitForever). A clock that a test installed may jump at any moment, so it is looked at again
// every few milliseconds.
uint32_t RealWaitSlice(uint32_t timeoutMs, uint32_t elapsed, uint32_t cap);

}  // namespace orvyn::platform::detail
