/*
 * Reads the peak resident size from getrusage, in KiB on Linux.
 */
#include "bench/apply/peak_memory.h"

#include <sys/resource.h>

namespace orvyn::bench {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace orvyn::bench
