#pragma once

#include <cstdint>
#include <string>

namespace orvyn::platform {

// Kernel id of the calling thread (unique among live threads of the system).
uint32_t CurrentThreadId();

void SleepMilliseconds(uint32_t milliseconds);
// Gives up the rest of the time slice; the caller stays runnable.
void YieldTimeSlice();

// Linux keeps at most 15 bytes of a thread name; names are cut to that on every system, so a
// thread is known by one name wherever it runs.
inline constexpr size_t kMaxThreadNameBytes = 15;
// The name cut to the OS limit, never inside a UTF-8 sequence.
std::string CutThreadName(const std::string& name);
// Names the calling thread (cut to the OS limit); false when the OS refused.
bool SetCurrentThreadName(const std::string& name);
std::string GetCurrentThreadName();

// Processor masks cover the first 64 processors, bit n for processor n.
// Mask 0 is refused (false): a thread must be allowed somewhere.
bool SetCurrentThreadAffinityMask(uint64_t mask);
uint64_t GetCurrentThreadAffinityMask();
// Names the processor the system should prefer for the calling thread among those its mask allows
// (Windows' ideal processor); false when refused. Linux has no such preference: the affinity
// mask alone places a thread, and the call does nothing.
bool SetCurrentThreadIdealProcessor(uint32_t processor);
// The processors the process may run on, and the processors the system has online.
bool GetProcessAffinityMask(uint64_t* process_mask, uint64_t* system_mask);
// Lets the calling thread run on every processor the process may use, whatever the thread that
// started it was held to; false when the system refused.
bool SpreadCurrentThreadOverProcess();

}  // namespace orvyn::platform
