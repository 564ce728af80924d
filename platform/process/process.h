#pragma once
// Starting programs. A started program inherits the environment and no open file (a start
// without handle inheritance; on Linux the standard streams do reach it). Its Process object
// tells its id and can wait for its exit code; dropping the object leaves the program running
// (and on Linux has it reaped when it ends, so no program that the suite starts stays behind as
// a zombie).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/utf16.h"

namespace orvyn::platform {

// A process id as the system numbers processes.
using ProcessId = int32_t;
// This process's id.
ProcessId CurrentProcessId() noexcept;
// The id of the process that started this one (on Linux, once that one has ended, whichever
// process took this one over); 0 when it cannot be told.
ProcessId ParentProcessId() noexcept;
// The system's handle of a process where it has one (Windows), else null.
using NativeProcessHandle = void*;

struct ProcessOptions {
  // Empty: the caller's current folder.
  std::string workingFolder;
  // The program leads a process group of its own (CREATE_NEW_PROCESS_GROUP).
  bool newProcessGroup = false;
};

class Process {
 public:
  Process() noexcept = default;
  // Takes over a started process; the handle, where there is one, is owned from then on.
  explicit Process(ProcessId id, NativeProcessHandle handle = nullptr) noexcept
      : m_id(id), m_handle(handle) {}
  ~Process() { Detach(); }
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool IsValid() const noexcept { return m_id > 0; }
  ProcessId Id() const noexcept { return m_id; }
  // The program's exit code once it has ended within the time (INFINITE_WAIT in named_mutex.h's
  // sense: 0xFFFFFFFF waits without limit), polling on the clock and sleeper. Exit codes are 8 bits
  // on Linux: an exit code of -1 arrives as 255, and a program ended by a signal gives 128 + the
  // signal's number. Nothing while it still runs.
  std::optional<int> Wait(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper);
  std::optional<int> Wait(uint32_t timeoutMs);
  // Ends the program at once (SIGKILL; on Windows it ends with KILLED_EXIT_CODE, as it reads on
  // Linux); true when that was done.
  bool Kill();
  // Gives the program up: it runs on and is reaped in the background when it ends.
  void Detach() noexcept;

 private:
  ProcessId m_id = 0;
  NativeProcessHandle m_handle = nullptr;
  std::optional<int> m_exitCode;
};

inline constexpr int KILLED_EXIT_CODE = 128 + 9;

// The exit code Wait gives for a program whose main function returned the value: on Linux its low
// 8 bits (-1 arrives as 255), on Windows all 32 (-1 arrives as 0xFFFFFFFF, which reads -1).
int ExitCodeOfReturn(int returned) noexcept;

struct ProcessStart {
  Process process;
  int error = 0;  // Windows error number when the start failed, else 0
  bool Started() const noexcept { return process.IsValid(); }
};

// Starts argv[0] (a path, or a bare name looked up on PATH) with the arguments (on Windows joined
// into a command line that the program splits back into them, JoinCommandLine). The start fails,
// with its reason, when the program cannot be run at all (missing, not executable). On Linux a
// Windows program runs through Wine (wine_start_posix.h), and the process is Wine's; without a
// Wine to run it the start fails as a missing program's does.
ProcessStart StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
// Starts a Windows command line. On Windows the system takes the line as it is; on Linux it is
// split as the program would split it (command_line.h), the first argument being the program.
ProcessStart StartCommandLine(std::string_view commandLine, const ProcessOptions& options = {});
ProcessStart StartCommandLine(Utf16View commandLine, const ProcessOptions& options = {});

}  // namespace orvyn::platform
