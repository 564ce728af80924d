/*
 * Carries out the sleep, naming and affinity calls for the calling thread on Linux. Masks are
 * 64-bit values converted to and from cpu_set_t, so processors from 64 up are neither set nor
 * reported. Spreading a thread reads the process's mask first and then applies it to the caller.
 */
#include "platform/threads/thread_calls.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/core/clock.h"

namespace orvyn::platform {

uint32_t CurrentThreadId() {
  return static_cast<uint32_t>(::syscall(SYS_gettid));
}

void SleepMilliseconds(uint32_t milliseconds) {
  if (milliseconds == 0) {
    ::sched_yield();
    return;
  }
  // Not alertable: a signal does not cut the sleep short.
  DefaultSystemSleeper().SleepMs(milliseconds);
}

void YieldTimeSlice() {
  ::sched_yield();
}

bool SetCurrentThreadName(const std::string& name) {
  return ::pthread_setname_np(::pthread_self(), CutThreadName(name).c_str()) == 0;
}

std::string GetCurrentThreadName() {
  // Fifteen name bytes and the terminator; pthread_getname_np refuses a buffer shorter than 16.
  char buffer[kMaxThreadNameBytes + 1] = {};
  if (::pthread_getname_np(::pthread_self(), buffer, sizeof buffer) != 0) {
    return {};
  }
  return buffer;
}

namespace {

cpu_set_t ToCpuSet(uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu) {
    if ((mask >> cpu) & 1u) {
      CPU_SET(cpu, &set);
    }
  }
  return set;
}

uint64_t FromCpuSet(const cpu_set_t& set) {
  uint64_t mask = 0;
  for (int cpu = 0; cpu < 64; ++cpu) {
    if (CPU_ISSET(cpu, &set)) {
      mask |= uint64_t{1} << cpu;
    }
  }
  return mask;
}

}  // namespace

// Takes a pthread_t, so a thread other than the caller can be held to processors too.
bool SetThreadAffinity(pthread_t thread, uint64_t mask) {
  if (mask == 0) {
    return false;
  }
  const cpu_set_t set = ToCpuSet(mask);
  return ::pthread_setaffinity_np(thread, sizeof set, &set) == 0;
}

bool SetCurrentThreadAffinityMask(uint64_t mask) {
  return SetThreadAffinity(::pthread_self(), mask);
}

// Returns 0 on failure, and also when the thread is held to processors from 64 up.
uint64_t GetCurrentThreadAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::pthread_getaffinity_np(::pthread_self(), sizeof set, &set) != 0) {
    return 0;
  }
  return FromCpuSet(set);
}

bool SetCurrentThreadIdealProcessor(uint32_t /*processor*/) {
  return true;
}

bool GetProcessAffinityMask(uint64_t* process_mask, uint64_t* system_mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The process's own mask, not the calling thread's: 0 would name the calling thread.
  if (::sched_getaffinity(::getpid(), sizeof set, &set) != 0) {
    return false;
  }
  // Four processors online give (1 << 4) - 1 = 0xF. From 64 on the mask is all ones, because
  // shifting a 64-bit value by 64 is undefined; a failed count of -1 is taken as one processor.
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  *process_mask = FromCpuSet(set);
  *system_mask = online >= 64 ? ~uint64_t{0} : (uint64_t{1} << (online > 0 ? online : 1)) - 1;
  return true;
}

bool SpreadCurrentThreadOverProcess() {
  uint64_t process = 0;
  uint64_t system = 0;
  return GetProcessAffinityMask(&process, &system) && process != 0 &&
         SetCurrentThreadAffinityMask(process);
}

}  // namespace orvyn::platform
