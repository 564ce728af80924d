#pragma once
// The waits of the patch engine's retried opens go through one replaceable sleeper so that tests
// never wait for real time. (Retried deletes wait through the file layer's own seam.)

#include <cstdint>

#include "platform/core/clock.h"

namespace orvyn::patch {

platform::Sleeper& EngineSleeper();
// Null restores the system sleeper. The sleeper must outlive its use.
void SetEngineSleeper(platform::Sleeper* sleeper);

}  // namespace orvyn::patch
