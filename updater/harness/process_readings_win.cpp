/*
 * Takes the readings straight from Win32: the tick count, the performance counter scaled to
 * microseconds, and another process's peak working set.
 */
#include "platform/ui/win32_api.h"

#include <psapi.h>

#include "updater/harness/process_readings.h"

namespace orvyn::updater::harness {

uint64_t ReadPlainTickMs() {
  return ::GetTickCount64();
}

uint64_t ReadPlainMicroseconds() {
  LARGE_INTEGER counts{};
  LARGE_INTEGER frequency{};
  ::QueryPerformanceCounter(&counts);
  ::QueryPerformanceFrequency(&frequency);
  // At 10,000,000 counts a second, 25,000,000 counts give 2,000,000 for the whole seconds plus
  // 500,000 for the rest.
  const uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
  const uint64_t value = static_cast<uint64_t>(counts.QuadPart);
  // Whole seconds and the rest apart: value * 10^6 would overflow after days of uptime.
  return value / perSecond * 1000000u + value % perSecond * 1000000u / perSecond;
}

uint64_t PeakResidentKiBOf(platform::ProcessId process) {
  const HANDLE handle =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
  // A process that has gone or denies access reads as 0.
  if (handle == nullptr)
    return 0;
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  const bool read = ::GetProcessMemoryInfo(handle, &counters, sizeof(counters));
  ::CloseHandle(handle);
  // The peak is in bytes, hence the division to KiB.
  return read ? counters.PeakWorkingSetSize / 1024u : 0;
}

}  // namespace orvyn::updater::harness
