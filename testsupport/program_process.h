#pragma once
// What each system does for StartedProgram: start, read, wait, kill.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/started_program.h"

namespace orvyn::testsupport {

// Null when the program could not be started.
ProgramProcess* StartProgramProcess(const std::vector<std::string>& argv);
// Blocks until the program wrote more; 0 once its output has ended (or it was killed).
size_t ReadProgramOutput(ProgramProcess& process, char* buffer, size_t size);
std::optional<int> WaitProgramProcess(ProgramProcess& process, std::chrono::milliseconds limit);
// Ends the program and whatever it started; a blocked read then ends too.
void KillProgramProcess(ProgramProcess& process);

}  // namespace orvyn::testsupport
