/*
 * Starts programs from an argument vector, either polled to their end within a limit or handed to
 * the caller with a pipe on their output.
 */
#include "testsupport/run_program_posix.h"
#include "testsupport/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/wait_until.h"

extern char** environ;

namespace orvyn::testsupport {
namespace {

// An argument vector for exec over the texts, ending with a null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  // The pointers lead into the texts themselves, so these must stay alive and unchanged until the
  // spawn call has returned.
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  if (argv.empty())
    return -1;
  std::vector<std::string> copies = argv;
  std::vector<char*> pointers = Pointers(copies);
  pid_t child = 0;
  if (::posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
    return -1;
  int status = 0;
  // With WNOHANG waitpid gives 0 while the child still runs, which keeps the poll going.
  const bool ended = WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limit,
                               std::chrono::milliseconds(5));
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t StartWithOutput(const std::vector<std::string>& argv, int& output) {
  output = -1;
  if (argv.empty())
    return -1;
  std::vector<std::string> copies = argv;
  std::vector<char*> pointers = Pointers(copies);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0)
    return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 lacks the close-on-exec flag, so the program keeps its standard output
  // while both original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  pid_t child = -1;
  if (::posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ) != 0)
    child = -1;
  // The write end is closed here too, or the reader would never meet the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (child < 0) {
    ::close(pipe[0]);
    return -1;
  }
  output = pipe[0];
  return child;
}

}  // namespace orvyn::testsupport
