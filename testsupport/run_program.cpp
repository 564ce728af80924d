/*
 * Spawns a program, polls for its end, and kills and reaps it once the limit has passed.
 */
#include "testsupport/run_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "testsupport/wait_until.h"

extern char** environ;

namespace orvyn::testsupport {

int RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  if (argv.empty())
    return -1;
  // The spawn call wants writable char pointers, so they lead into copies that live until it
  // returns.
  std::vector<std::string> copies = argv;
  std::vector<char*> pointers;
  for (std::string& argument : copies)
    pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
    return -1;
  int status = 0;
  const bool ended = WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limit,
                               std::chrono::milliseconds(5));
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  // A program that a signal ended has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orvyn::testsupport
