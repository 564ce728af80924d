#pragma once
// What the harness reads from the system itself, past the scale of this process's own clock:
// the plain clocks that a started program scales, and a program's memory.
#include <cstdint>

#include "platform/process/process.h"

namespace orvyn::updater::harness {

// Milliseconds since the system started, and a monotonic microsecond counter, both unscaled.
uint64_t ReadPlainTickMs();
uint64_t ReadPlainMicroseconds();
// The most memory the process has held resident so far, in KiB; 0 when it cannot be read.
uint64_t PeakResidentKiBOf(platform::ProcessId process);

}  // namespace orvyn::updater::harness
