#pragma once
// The waits of the patch engine (retried deletes and opens) go through one replaceable sleeper so
// that tests never wait for real time.

#include <cstdint>

#include "foundation/text/utf8_string.h"
#include "platform/core/clock.h"

namespace orvyn::patch {

platform::Sleeper& EngineSleeper();
// Null restores the system sleeper. The sleeper must outlive its use.
void SetEngineSleeper(platform::Sleeper* sleeper);

// Deletes a file with retries, intervalMs apart through the engine sleeper; never follows a link.
// True when the path is no longer a file.
bool DeleteWithRetries(const foundation::Utf8String& path, bool clearReadOnly, int retries,
                       uint32_t intervalMs);

}  // namespace orvyn::patch
