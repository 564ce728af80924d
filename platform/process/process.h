#pragma once
// Starting programs. A started program inherits the environment and the standard streams, and no
// other open file (as a start without handle inheritance). Its Process object tells its id and
// can wait for its exit code; dropping the object leaves the program running and has it reaped
// when it ends, so no program that the suite starts stays behind as a zombie.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/utf16.h"

namespace orvyn::platform {

struct ProcessOptions {
  // Empty: the caller's current folder.
  std::string workingFolder;
  // The program leads a process group of its own (CREATE_NEW_PROCESS_GROUP).
  bool newProcessGroup = false;
};

class Process {
 public:
  Process() noexcept = default;
  explicit Process(pid_t id) noexcept : m_id(id) {}
  ~Process() { Detach(); }
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool IsValid() const noexcept { return m_id > 0; }
  pid_t Id() const noexcept { return m_id; }
  // The program's exit code once it has ended within the time (INFINITE_WAIT in named_mutex.h's
  // sense: 0xFFFFFFFF waits without limit), polling on the clock and sleeper. Exit codes are 8 bits
  // here: a Windows exit code of -1 arrives as 255. A program ended by a signal gives 128 + the
  // signal's number. Nothing while it still runs.
  std::optional<int> Wait(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper);
  std::optional<int> Wait(uint32_t timeoutMs);
  // Ends the program at once (SIGKILL); true when the signal was sent.
  bool Kill();
  // Gives the program up: it runs on and is reaped in the background when it ends.
  void Detach() noexcept;

 private:
  pid_t m_id = 0;
  std::optional<int> m_exitCode;
};

struct ProcessStart {
  Process process;
  int error = 0;  // Windows error number when the start failed, else 0
  bool Started() const noexcept { return process.IsValid(); }
};

// Starts argv[0] (a path, or a bare name looked up on PATH) with the arguments. The start fails,
// with its reason, when the program cannot be run at all (missing, not executable).
ProcessStart StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
// Starts a Windows command line: split as the program would split it (command_line.h), the first
// argument being the program.
ProcessStart StartCommandLine(std::string_view commandLine, const ProcessOptions& options = {});
ProcessStart StartCommandLine(Utf16View commandLine, const ProcessOptions& options = {});

}  // namespace orvyn::platform
