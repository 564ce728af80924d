#pragma once
// How the system names the program a process runs, and a program file, the same way: compared as
// plain texts, the two are equal exactly when the process runs that file.
#include <sys/types.h>

#include <string>

namespace orvyn::launcher {

// The file's path with its links resolved; empty when it cannot be found.
std::string ResolvedProgramPath(const std::string& path);
// The resolved path of the program the process runs; empty when it cannot be read.
std::string ProgramOfRunningProcess(pid_t process);

}  // namespace orvyn::launcher
