/*
 * Spawns a program with its output on a pipe, and reads, waits for and kills it through the
 * ProgramProcess that StartProgramProcess hands out. The exit status is stored when the process is
 * reaped, so later waits still get it.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "testsupport/program_process.h"
#include "testsupport/wait_until.h"

extern char** environ;

namespace orvyn::testsupport {

// The program leads a process group of its own, so a kill reaches what it started too (and so
// every writer of the pipe).
struct ProgramProcess {
  pid_t pid = -1;
  int output = -1;
  std::mutex mutex;
  std::optional<int> status;  // once reaped
};

void ProgramProcessDeleter::operator()(ProgramProcess* process) const {
  if (process->output >= 0)
    ::close(process->output);
  delete process;
}

ProgramProcess* StartProgramProcess(const std::vector<std::string>& argv) {
  std::vector<std::string> copies = argv;
  std::vector<char*> pointers;
  for (std::string& text : copies)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0)
    return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's own id, which is why the kill can address
  // -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = -1;
  const int spawned =
      ::posix_spawn(&child, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // The write end is closed here as well, so that the read gives 0 once the program and its heirs
  // have closed theirs.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (spawned != 0) {
    ::close(pipe[0]);
    return nullptr;
  }
  auto* process = new ProgramProcess;
  process->pid = child;
  process->output = pipe[0];
  return process;
}

size_t ReadProgramOutput(ProgramProcess& process, char* buffer, size_t size) {
  for (;;) {
    const ssize_t read = ::read(process.output, buffer, size);
    if (read >= 0)
      return static_cast<size_t>(read);
    // A signal that interrupts the read is no end of output, so the read is tried again.
    if (errno != EINTR)
      return 0;
  }
}

std::optional<int> WaitProgramProcess(ProgramProcess& process, std::chrono::milliseconds limit) {
  // Held for the whole poll, so two threads never reap the same child.
  std::lock_guard<std::mutex> lock(process.mutex);
  WaitUntil(
      [&] {
        int status = 0;
        // A child can be reaped only once, so a stored status skips waitpid. An exit with 3 gives
        // 3, a death by signal -1.
        if (!process.status && ::waitpid(process.pid, &status, WNOHANG) == process.pid)
          process.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return process.status.has_value();
      },
      limit, std::chrono::milliseconds(2));
  return process.status;
}

void KillProgramProcess(ProgramProcess& process) {
  ::kill(-process.pid, SIGKILL);
  // The signal goes out before this call takes the mutex, so it also ends a wait in another
  // thread.
  WaitProgramProcess(process, std::chrono::seconds(30));
}

}  // namespace orvyn::testsupport
