#pragma once
// For tests: the mutex_test_holder program in a child process, always killed and reaped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace orvyn::platform::test_support {

// A helper process that holds the mutex until it is killed (and is always killed and reaped).
class MutexHolderProcess {
 public:
  enum Mode { OPEN, OWN, TRY, EXIT };
  MutexHolderProcess(const char* name, Mode mode) { Start(name, mode); }
  ~MutexHolderProcess() { Kill(); }
  // Starts the helper; Ready() then reads its answer.
  MutexHolderProcess() = default;
  void Start(const char* name, Mode mode, const std::string& goFile = "") {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const char* modes[] = {"open", "own", "try", "exit"};
    const char* argv[] = {MUTEX_TEST_HOLDER, name, modes[mode],
                          goFile.empty() ? nullptr : goFile.c_str(), nullptr};
    if (posix_spawn(&m_pid, MUTEX_TEST_HOLDER, &actions, nullptr, const_cast<char**>(argv),
                    environ) != 0) {
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    m_out = pipeFds[0];
  }
  bool Ready() {
    if (m_out >= 0) {
      pollfd ready{m_out, POLLIN, 0};
      char buffer[32] = {};
      if (m_pid > 0 && ::poll(&ready, 1, 5000) == 1 &&
          ::read(m_out, buffer, sizeof(buffer) - 1) > 0) {
        m_answer = buffer;
      }
      ::close(m_out);
      m_out = -1;
    }
    return m_answer.starts_with("ready");
  }
  bool SawItNew() { return Ready() && m_answer == "ready new\n"; }
  // The exit code once the helper has ended by itself (within 10 s), else -1.
  int ExitCode() {
    int status = 0;
    for (int i = 0; i < 1000 && m_pid > 0; ++i) {
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(10 * 1000);
    }
    return -1;
  }
  void Kill() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_answer;
};

}  // namespace orvyn::platform::test_support
