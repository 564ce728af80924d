#pragma once
// The processes a test's chain of programs left running, found by where their program file lies,
// whoever started them (a program that restarts itself is no child of the test).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::testsupport {

// Processes whose program file lies below the folder, but for those running `except` (a program
// a test leaves running on purpose).
std::vector<pid_t> ProcessesRunningFrom(const std::string& folder,
                                        const std::string& except = std::string());
// Kills each of them outright, so no test leaves a stray behind.
void KillProcessesRunningFrom(const std::string& folder);
// The children of the process whose program's file name begins so (a browser's helper process,
// say).
std::vector<pid_t> ChildProcesses(pid_t parent, const std::string& namePrefix);

// The most memory the process has held resident so far (VmHWM), in KiB; 0 when it cannot be read.
uint64_t PeakResidentKiB(pid_t process);

}  // namespace orvyn::testsupport
