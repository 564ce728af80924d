#pragma once
// Runs a program to its end for a test, bounded in time, or starts one whose output the test
// reads.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvyn::testsupport {

// argv[0] is looked up on PATH unless it names a path. The exit status, or -1 when the program
// could not be started or did not end normally within the limit (it is then killed).
int RunProgram(const std::vector<std::string>& argv,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

// Starts argv[0] (a path) with its standard output on a pipe whose reading end `output` gets
// (close-on-exec); the process id, or -1 (and no pipe) when it could not be started. The caller
// ends and reaps the process.
pid_t StartWithOutput(const std::vector<std::string>& argv, int& output);

}  // namespace orvyn::testsupport
