#pragma once
// Runs a program to its end for a test, bounded in time (started_program.h starts one whose
// output the test reads).

#include <chrono>
#include <string>
#include <vector>

namespace orvyn::testsupport {

// argv[0] is looked up on PATH unless it names a path. The exit status, or -1 when the program
// could not be started or did not end normally within the limit (it is then killed). On Windows
// argv[0] may name a Linux helper program too (see started_program.h).
int RunProgram(const std::vector<std::string>& argv,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace orvyn::testsupport
