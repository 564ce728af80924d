/*
 * Reads the system clocks directly and leaves the memory reading to the test support.
 */
#include <time.h>

#include "testsupport/processes.h"
#include "updater/harness/process_readings.h"

namespace orvyn::updater::harness {
namespace {

uint64_t ReadMicroseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

uint64_t ReadPlainTickMs() {
  // CLOCK_BOOTTIME also counts time spent suspended, which CLOCK_MONOTONIC leaves out on Linux.
  return ReadMicroseconds(CLOCK_BOOTTIME) / 1000u;
}

uint64_t ReadPlainMicroseconds() {
  return ReadMicroseconds(CLOCK_MONOTONIC);
}

uint64_t PeakResidentKiBOf(platform::ProcessId process) {
  return testsupport::PeakResidentKiB(process);
}

}  // namespace orvyn::updater::harness
