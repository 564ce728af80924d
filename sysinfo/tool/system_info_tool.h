#pragma once
// The tool's start: out of the installer's way, the boot-common mutex held, one instance only,
// the UI language chosen, then the report dialog (or the wrapper's dialog) until the player ends
// it. Always exits with 0.
#include <functional>

#include "platform/wrapper/wrapper_entry_points.h"

namespace orvyn::sysinfo {

// Starts the tool's 64-bit build when this one runs under WOW64. There is one 64-bit build here
// (both file names run it), so nothing is started.
bool LaunchSibling64();

struct SystemInfoToolSeams {
  platform::WrapperEntryPoints* wrapper = nullptr;  // the current one when null
  // Never true here: the one build is a 64-bit program.
  std::function<bool()> isWow64 = [] { return false; };
  std::function<bool()> launchSibling64 = LaunchSibling64;
  // The modal report dialog, and the wrapper's dialog; each returns when the player ends it.
  std::function<void()> showReportDialog;
  std::function<void()> runNativeReportDialog;
};

int RunSystemInfoTool(const SystemInfoToolSeams& seams);

}  // namespace orvyn::sysinfo
