/*
 * Starts programs with posix_spawn and follows them as child processes of this one.
 * StartCommandLine splits its line and goes through StartProcess, which returns a Process holding
 * only the child's id, with no handle. Wait polls waitpid until the child ends and keeps the exit
 * code. Once that code is stored the child has been reaped and its id may be given to another
 * process, so Wait, Kill and Detach check m_exitCode before they use the id.
 */
#include "platform/process/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/core/win32_error.h"
#include "platform/process/command_line.h"
#include "platform/process/wine_start_posix.h"

extern char** environ;

namespace orvyn::platform {
namespace {

constexpr uint32_t kPollMs = 5;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

int ExitCodeOf(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  // waitpid is called without WUNTRACED or WCONTINUED, so it reports only ended children and this
  // is just a fallback.
  return -1;
}

// The destructor may destroy only what was initialised, so the result of the init call is kept;
// SpawnAttributes follows the same rule.
class SpawnActions {
 public:
  SpawnActions() { m_ok = posix_spawn_file_actions_init(&m_actions) == 0; }
  ~SpawnActions() {
    if (m_ok)
      posix_spawn_file_actions_destroy(&m_actions);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  bool Ok() const { return m_ok; }
  posix_spawn_file_actions_t* Get() { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions;
  bool m_ok = false;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { m_ok = posix_spawnattr_init(&m_attributes) == 0; }
  ~SpawnAttributes() {
    if (m_ok)
      posix_spawnattr_destroy(&m_attributes);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool Ok() const { return m_ok; }
  posix_spawnattr_t* Get() { return &m_attributes; }

 private:
  posix_spawnattr_t m_attributes;
  bool m_ok = false;
};

static_assert(sizeof(pid_t) == sizeof(ProcessId), "process ids are the system's own");

}  // namespace

int ExitCodeOfReturn(int returned) noexcept {
  // Only the low byte survives: a return value of 256 arrives as 0.
  return returned & 0xFF;
}

ProcessId CurrentProcessId() noexcept {
  return ::getpid();
}

ProcessId ParentProcessId() noexcept {
  return ::getppid();
}

std::optional<int> Process::Wait(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper) {
  // A child can be reaped only once, so a known exit code is answered from the member and not
  // asked for again.
  if (m_exitCode || m_id <= 0)
    return m_exitCode;
  const uint32_t start = clock.TickCount();
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(m_id, &status, WNOHANG);
    if (done == m_id) {
      m_exitCode = ExitCodeOf(status);
      return m_exitCode;
    }
    // An interrupted call is no answer about the child, so it goes on to the time check and the
    // next poll.
    if (done < 0 && errno != EINTR)
      return std::nullopt;  // not our child (any more): nothing to wait for
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 3 is 5 ms.
    const uint32_t elapsed = clock.TickCount() - start;
    if (timeoutMs != kNoLimit && elapsed >= timeoutMs)
      return std::nullopt;
    // The last sleep is cut to the time left: with 12 ms to wait the sleeps are 5, 5 and 2. A
    // timeout of 0 checks once and never sleeps.
    sleeper.SleepMs(timeoutMs == kNoLimit ? kPollMs : std::min(kPollMs, timeoutMs - elapsed));
  }
}

std::optional<int> Process::Wait(uint32_t timeoutMs) {
  return Wait(timeoutMs, DefaultSystemClock(), DefaultSystemSleeper());
}

bool Process::Kill() {
  // The child is not reaped here; a later Wait does that and gives 128 + 9 = 137 if the signal
  // ended it.
  return m_id > 0 && !m_exitCode && ::kill(m_id, SIGKILL) == 0;
}

void Process::Detach() noexcept {
  if (m_id > 0 && !m_exitCode) {
    const pid_t id = m_id;
    int status = 0;
    // A result of 0 means that the child still runs; one that has already ended is reaped by this
    // very call and needs no thread.
    if (::waitpid(id, &status, WNOHANG) == 0) {
      try {
        // The thread takes a copy of the id, as this object is cleared below and may be gone
        // before the program ends.
        std::thread([id] {
          int ignored = 0;
          while (::waitpid(id, &ignored, 0) < 0 && errno == EINTR) {
          }
        }).detach();
      } catch (...) {
        // Without a thread the program is still reaped when this process ends.
      }
    }
  }
  m_id = 0;
  m_exitCode.reset();
}

ProcessStart StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessStart start;
  if (argv.empty() || argv.front().empty()) {
    start.error = ERROR_INVALID_PARAMETER;
    return start;
  }
  SpawnActions actions;
  SpawnAttributes attributes;
  if (!actions.Ok() || !attributes.Ok()) {
    start.error = ERROR_NOT_ENOUGH_MEMORY;
    return start;
  }
  // Only the standard streams reach the program.
  posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3);
  if (!options.workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(actions.Get(), options.workingFolder.c_str());
  // The signal mask and the default set filled in below take effect only with these flags.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.newProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 makes the child's own id its group id.
    posix_spawnattr_setpgroup(attributes.Get(), 0);
  }
  // The program starts with no signal blocked and every signal at its default, whatever this
  // process changed for its own threads.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(attributes.Get(), &none);
  sigset_t all;
  sigfillset(&all);
  // The system lets nobody change the action of SIGKILL or SIGSTOP, so they are left out.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigdefault(attributes.Get(), &all);
  posix_spawnattr_setflags(attributes.Get(), flags);

  // A Windows program is started through Wine.
  const std::vector<std::string> started = StartArguments(argv, options.workingFolder);
  std::vector<char*> arguments;
  arguments.reserve(started.size() + 1);
  for (const std::string& argument : started)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  // The array must end in a null pointer; its other entries point into the strings of started,
  // which has to outlive the spawn call.
  arguments.push_back(nullptr);

  const std::string& program = started.front();
  pid_t id = 0;
  const bool searchPath = program.find('/') == std::string::npos;
  const int result = searchPath ? posix_spawnp(&id, program.c_str(), actions.Get(),
                                               attributes.Get(), arguments.data(), environ)
                                : posix_spawn(&id, program.c_str(), actions.Get(), attributes.Get(),
                                              arguments.data(), environ);
  // The spawn functions return the error number itself and do not report it through errno.
  if (result != 0) {
    start.error = Win32ErrorFromErrno(result);
    return start;
  }
  start.process = Process(id);
  return start;
}

ProcessStart StartCommandLine(std::string_view commandLine, const ProcessOptions& options) {
  return StartProcess(SplitCommandLine(commandLine), options);
}

ProcessStart StartCommandLine(Utf16View commandLine, const ProcessOptions& options) {
  return StartProcess(SplitCommandLine(commandLine), options);
}

}  // namespace orvyn::platform
