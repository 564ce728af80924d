#pragma once
// The tool's start: out of the installer's way, one instance only (its own mutex; it does not
// hold the boot-common one), the UI language chosen, then the dialog (or the wrapper's dialog)
// until the player ends it.
#include <functional>

#include "platform/wrapper/wrapper_entry_points.h"

namespace orvyn::configbackup {

// The exit code when another instance runs or the instance mutex cannot be made (status 255).
inline constexpr int TOOL_EXIT_NOT_STARTED = -1;

struct ConfigBackupToolSeams {
  platform::WrapperEntryPoints* wrapper = nullptr;  // the current one when null
  // The modal dialog, and the wrapper's dialog; each returns when the player ends it.
  std::function<void()> showBackupDialog;
  std::function<void()> runNativeBackupDialog;
};

// 0, or TOOL_EXIT_NOT_STARTED.
int RunConfigBackupTool(const ConfigBackupToolSeams& seams);

}  // namespace orvyn::configbackup
