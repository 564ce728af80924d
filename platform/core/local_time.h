#pragma once
// Seconds since 1970 as broken-down local time in the system's time zone. A TZ value in the
// environment, where the runtime honours one, counts as the system's zone and is read afresh on
// every call, so a change made after start-up is seen.
#include <cstdint>
#include <ctime>

namespace orvyn::platform {

// False (out unchanged) for a time the system cannot convert.
bool ToLocalTime(int64_t secondsSince1970, std::tm& out) noexcept;

}  // namespace orvyn::platform
