/*
 * Starts the peer with posix_spawn and reads its output through a pipe. A pid of 0 marks a peer
 * that never started or was already waited for, which keeps Kill and Terminate from acting on it.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ipc/tests/peer_process.h"

extern char** environ;

namespace orvyn::platform {

const uint32_t kSystemTickStepMs = 1;

struct Peer::Running {
  pid_t pid = 0;
  int out = -1;
};

Peer::Peer(const std::vector<std::string>& arguments) : m_running(std::make_unique<Running>()) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate on descriptor 1 does not carry close-on-exec, so it survives into the peer while
  // the original pipe ends close there.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> all = {ORVYN_IPC_TEST_PEER};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // The parent's write end is closed whether or not this works: while it stayed open, the pipe
  // would never report its end.
  if (posix_spawn(&m_running->pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    m_running->pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  m_running->out = out[0];
}

Peer::~Peer() {
  Kill();
  ::close(m_running->out);
}

void Peer::Kill() {
  // kill with a pid of 0 would signal this process's own group.
  if (m_running->pid > 0) {
    ::kill(m_running->pid, SIGKILL);
    ::waitpid(m_running->pid, nullptr, 0);
    m_running->pid = 0;
  }
}

void Peer::Terminate() {
  if (m_running->pid > 0) {
    ::kill(m_running->pid, SIGTERM);
    ::waitpid(m_running->pid, nullptr, 0);
    m_running->pid = 0;
  }
}

pid_t Peer::Pid() const {
  return m_running->pid;
}

int Peer::NextByte(uint32_t waitMs) {
  pollfd fd{m_running->out, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(waitMs)) <= 0)
    return kNoByte;
  unsigned char c = 0;
  // A hang-up wakes poll and read then gives 0, hence kEnded. The unsigned byte keeps 0xFF at 255,
  // apart from the negative marks.
  return ::read(m_running->out, &c, 1) == 1 ? c : kEnded;
}

}  // namespace orvyn::platform
