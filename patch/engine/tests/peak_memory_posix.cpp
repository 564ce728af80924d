/*
 * Takes the process's peak resident size from getrusage, which Linux counts in KiB.
 */
#include "patch/engine/tests/peak_memory.h"

#include <sys/resource.h>

namespace orvyn::patch::testing {

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace orvyn::patch::testing
