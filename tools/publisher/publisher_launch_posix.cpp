/*
 * Starts and ends the publisher process on a POSIX host. Start returns the process id, or -1, and
 * Finish takes that id to wait for the process and reap it. Paths need no conversion here.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "tools/publisher/publisher_process.h"

extern char** environ;

namespace orvyn::tools::publisher_launch {

std::int64_t Start(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn finds the end of the arguments by this null; the other pointers borrow from argv,
  // which outlives the call.
  args.push_back(nullptr);
  // Its first lines are also in the ready file, and nobody reads the requests it prints.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t process = -1;
  const int rc = posix_spawn(&process, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? process : -1;
}

void Finish(std::int64_t process, std::chrono::milliseconds limit) {
  const auto pid = static_cast<pid_t>(process);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // waitpid has no time limit of its own, so it is polled every 5 ms. A process that outlasts
    // the limit is killed and then reaped, which leaves no zombie.
    if (::waitpid(pid, nullptr, WNOHANG) == pid)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::string ToHostPath(const std::string& path) {
  return path;
}

std::string FromHostPath(const std::string& path) {
  return path;
}

}  // namespace orvyn::tools::publisher_launch
