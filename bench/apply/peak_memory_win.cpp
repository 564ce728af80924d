/*
 * Asks Windows for the process's peak working set and turns bytes into KiB; a failed query gives
 * 0.
 */
#include "bench/apply/peak_memory.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

namespace orvyn::bench {

long PeakKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
    return 0;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace orvyn::bench
