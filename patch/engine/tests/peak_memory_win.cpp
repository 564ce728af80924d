#include "patch/engine/tests/peak_memory.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

namespace orvyn::patch::testing {

long PeakResidentKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    return 0;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace orvyn::patch::testing
