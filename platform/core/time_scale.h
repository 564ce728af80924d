#pragma once
// One setting shortens every real wait, for tests of whole processes: ORVYN_TIME_SCALE=N (a
// whole number from 1 to 1000, read once) makes the system clock run N times faster and every
// sleep, timer and wait bound last 1/N of its time. Unset or malformed, it is 1.
#include <cstdint>

namespace orvyn::platform {

inline constexpr const char* kTimeScaleVariable = "ORVYN_TIME_SCALE";
inline constexpr uint32_t kMaxTimeScale = 1000;

uint32_t TimeScale() noexcept;
// The value a text of the setting stands for (1 when it is not a whole number in range).
uint32_t ParseTimeScale(const char* text) noexcept;
// How long a wait of `milliseconds` of suite time lasts in real time: divided by the scale,
// never below 1 ms unless it was 0.
uint32_t ScaledWaitMs(uint32_t milliseconds) noexcept;

}  // namespace orvyn::platform
