#pragma once
// Lowering a thread below normal priority in a way the process can always undo. A raised nice
// value can only be taken back with the privilege to do so (or an RLIMIT_NICE that allows it),
// so an unprivileged process lowers through the batch scheduling class instead, which it may
// leave again at any time. On Windows the levels are the system's own and can always be undone.
#include <cstdint>

namespace orvyn::platform {

enum class LoweringMethod {
  kNice,        // the Windows levels as nice values (the process may go back to nice 0)
  kBatchClass,  // SCHED_BATCH for every level below normal; nice stays as it is
};

// kNice when the process holds CAP_SYS_NICE or RLIMIT_NICE lets it return to nice 0.
LoweringMethod ChooseLoweringMethod();

// Applies a Windows thread priority (kThreadPriority...) to the thread with this kernel id;
// false when the system refused (raising above normal needs the privilege).
bool ApplyThreadPriority(uint32_t threadId, int priority, LoweringMethod method);
// The thread's Windows priority as set through ApplyThreadPriority; kThreadPriorityErrorReturn
// when it cannot be read.
int ReadThreadPriority(uint32_t threadId);

// Windows process priority classes that the programs switch between.
inline constexpr uint32_t NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr uint32_t BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
// Every thread of the process at below-normal (BELOW_NORMAL_PRIORITY_CLASS) or back at normal
// (NORMAL_PRIORITY_CLASS); false for other classes or when a thread refused.
bool SetProcessPriorityClass(uint32_t priorityClass);

}  // namespace orvyn::platform
