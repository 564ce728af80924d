#pragma once
// The tool's dialog on the screen, as each system draws it: GTK on Linux, the system's own dialog
// on Windows. The dialog's logic and its actions are the same on both.
#include <cstdint>
#include <optional>

#include "configbackup/tool/backup_actions.h"

namespace orvyn::configbackup {

// Shows the dialog over these actions until its logic ends it: the result the logic gave it;
// nothing when there is no screen to show it on.
std::optional<int32_t> RunScreenBackupDialog(BackupActions& actions);

}  // namespace orvyn::configbackup
