/*
 * Starts programs through the platform layer and turns each outcome into one number, handing out
 * the process id only on success and then letting the process go.
 */
#include "launcher/core/process_starter.h"

#include "platform/process/process.h"
#include "platform/process/process_watch.h"
#include "platform/process/shell_execute.h"
#include "platform/system/system_version.h"

namespace orvyn::launcher {

int PlatformProcessStarter::StartCommandLine(std::string_view commandLine, pid_t* processId) {
  platform::ProcessStart start = platform::StartCommandLine(commandLine);
  // A failed start that carries no error number is reported as 2, since 0 would read as started;
  // processId stays untouched.
  if (!start.Started())
    return start.error != 0 ? start.error : 2;
  if (processId != nullptr)
    *processId = start.process.Id();
  // The id is read above, while start.process still holds the process.
  start.process.Detach();
  return 0;
}

int PlatformProcessStarter::ShellExecute(std::string_view verb, std::string_view file,
                                         std::string_view parameters, platform::PromptOwner owner,
                                         int showState, pid_t* processId) {
  platform::ProcessStart start =
      platform::ShellExecute(verb, file, parameters, {}, owner, showState);
  // Same rule as in StartCommandLine: a failure never returns 0.
  if (!start.Started())
    return start.error != 0 ? start.error : 2;
  if (processId != nullptr)
    *processId = start.process.Id();
  start.process.Detach();
  return 0;
}

bool PlatformProcessStarter::HasEnded(pid_t processId) {
  return platform::ProcessHasEnded(processId);
}

std::optional<int> PlatformProcessStarter::SystemMajorVersion() {
  return platform::ReadSystemMajorVersion();
}

}  // namespace orvyn::launcher
