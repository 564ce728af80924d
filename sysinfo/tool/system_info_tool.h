#pragma once
// The tool's start: out of the installer's way, the boot-common mutex held, one instance only,
// the UI language chosen, then the report dialog (or the wrapper's dialog) until the player ends
// it. Always exits with 0.
#include <functional>
#include <string>
#include <string_view>

#include "platform/wrapper/wrapper_entry_points.h"
#include "sysinfo/commons/wow64.h"

namespace orvyn::sysinfo {

// Starts the tool's 64-bit build, "<own file name without its extension>64.exe" beside this one,
// when this one is a 32-bit program under WOW64; true when it was started. On Linux there is one
// 64-bit build (both file names run it), so nothing is started.
bool LaunchSibling64();

// The 64-bit build's path: the program's path cut at its last '.' with "64.exe" appended; empty
// when the path has no '.' or the result does not fit the 262 units it is built in (terminator
// included).
std::u16string SiblingPath64(std::u16string_view ownPath);

struct SystemInfoToolSeams {
  platform::WrapperEntryPoints* wrapper = nullptr;  // the current one when null
  std::function<bool()> isWow64 = IsWow64;
  std::function<bool()> launchSibling64 = LaunchSibling64;
  // The modal report dialog, and the wrapper's dialog; each returns when the player ends it.
  std::function<void()> showReportDialog;
  std::function<void()> runNativeReportDialog;
};

int RunSystemInfoTool(const SystemInfoToolSeams& seams);

}  // namespace orvyn::sysinfo
