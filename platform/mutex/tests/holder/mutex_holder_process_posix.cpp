/*
 * Runs the helper as a child process and reads its answer through a pipe. Start records the pid
 * and the pipe's read end, Ready uses up the pipe on its first call and keeps the answer, and
 * ExitCode or Kill reaps the child. The value -1 marks a pid or descriptor as absent or used up,
 * so nothing is reaped or closed twice.
 */
#include "platform/mutex/tests/holder/mutex_holder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvyn::platform::test_support {

struct MutexHolderProcess::Child {
  pid_t pid = -1;
  int out = -1;
};

MutexHolderProcess::MutexHolderProcess() : m_child(std::make_unique<Child>()) {}

MutexHolderProcess::MutexHolderProcess(const char* name, Mode mode) : MutexHolderProcess() {
  Start(name, mode);
}

MutexHolderProcess::~MutexHolderProcess() {
  Kill();
  if (m_child->out >= 0)
    ::close(m_child->out);
}

void MutexHolderProcess::Start(const char* name, Mode mode, const std::string& goFile) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // Indexed by Mode, so the order must follow the enum: OWN is 1 and gives "own".
  const char* modes[] = {"open", "own", "try", "exit"};
  // Without a go file the fourth entry is null and ends the argument list there.
  const char* argv[] = {MUTEX_TEST_HOLDER, name, modes[mode],
                        goFile.empty() ? nullptr : goFile.c_str(), nullptr};
  if (posix_spawn(&m_child->pid, MUTEX_TEST_HOLDER, &actions, nullptr, const_cast<char**>(argv),
                  environ) != 0) {
    m_child->pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  m_child->out = pipeFds[0];
}

bool MutexHolderProcess::Ready() {
  if (m_child->out >= 0) {
    pollfd ready{m_child->out, POLLIN, 0};
    char buffer[32] = {};
    // A helper that exits without writing also wakes the poll; the read then returns 0 and
    // m_answer stays as it was.
    if (m_child->pid > 0 && ::poll(&ready, 1, 5000) == 1 &&
        ::read(m_child->out, buffer, sizeof(buffer) - 1) > 0) {
      m_answer = buffer;
    }
    ::close(m_child->out);
    m_child->out = -1;
  }
  return m_answer.starts_with("ready");
}

int MutexHolderProcess::ExitCode() {
  int status = 0;
  for (int i = 0; i < 3000 && m_child->pid > 0; ++i) {
    if (::waitpid(m_child->pid, &status, WNOHANG) == m_child->pid) {
      // Once reaped, the pid may be reused, so Kill must no longer see it.
      m_child->pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::usleep(10 * 1000);
  }
  return -1;
}

void MutexHolderProcess::Kill() {
  if (m_child->pid > 0) {
    ::kill(m_child->pid, SIGKILL);
    ::waitpid(m_child->pid, nullptr, 0);
    m_child->pid = -1;
  }
}

}  // namespace orvyn::platform::test_support
