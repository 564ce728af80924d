/*
 * Construction and destruction change nothing here, so PeriodMs() stays 0.
 */
#include "platform/core/timer_resolution.h"

namespace orvyn::platform {

TimerResolution::TimerResolution() = default;
TimerResolution::~TimerResolution() = default;

}  // namespace orvyn::platform
