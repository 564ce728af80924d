#pragma once
// The process's priority class. On Linux every thread has its own nice value, so the class is
// applied to each thread the process has now; threads started later take their creator's.
// Going back up to normal needs the right to raise priority, which a plain user may lack: the
// call then fails and the threads stay lowered.
#include <cstdint>

namespace orvyn::platform {

inline constexpr uint32_t NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr uint32_t BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;

// Nice 0 for NORMAL_PRIORITY_CLASS, 5 for BELOW_NORMAL_PRIORITY_CLASS; false for any other class
// or when a thread could not be changed.
bool SetProcessPriorityClass(uint32_t priorityClass);

}  // namespace orvyn::platform
