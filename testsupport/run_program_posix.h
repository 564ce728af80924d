#pragma once
// The POSIX form of a program started with its output on a pipe, for the Linux-only tests that
// read the pipe themselves.

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvyn::testsupport {

// Starts argv[0] (a path) with its standard output on a pipe whose reading end `output` gets
// (close-on-exec); the process id, or -1 (and no pipe) when it could not be started. The caller
// ends and reaps the process.
pid_t StartWithOutput(const std::vector<std::string>& argv, int& output);

}  // namespace orvyn::testsupport
