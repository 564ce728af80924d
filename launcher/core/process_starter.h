#pragma once
// How the launcher starts other programs: a whole command line (the game client, the boot
// program, the tools) or a shell start of a program with its parameters (the updater). Results
// are Windows error numbers, 0 when the program started. Tests record what would start.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/process/shell_execute.h"

namespace orvyn::launcher {

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  virtual int StartCommandLine(std::string_view commandLine, pid_t* processId) = 0;
  // The owner is the window that the system's elevation prompt belongs to; the show state is the
  // ShowWindow command the program is asked to show its first window with.
  virtual int ShellExecute(std::string_view verb, std::string_view file,
                           std::string_view parameters, platform::PromptOwner owner, int showState,
                           pid_t* processId) = 0;
  // Whether a program it started has ended; false while it runs.
  virtual bool HasEnded(pid_t processId) = 0;
  // The system's major version, which picks the verb of the updater's start; nothing when the
  // system does not say.
  virtual std::optional<int> SystemMajorVersion() = 0;
};

// Through the platform's process starts; started programs run on and are reaped when they end.
class PlatformProcessStarter final : public ProcessStarter {
 public:
  int StartCommandLine(std::string_view commandLine, pid_t* processId) override;
  int ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                   platform::PromptOwner owner, int showState, pid_t* processId) override;
  bool HasEnded(pid_t processId) override;
  std::optional<int> SystemMajorVersion() override;
};

}  // namespace orvyn::launcher
