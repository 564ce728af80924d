/*
 * Joins the shared dialog logic to a Win32 window and runs it, or returns nothing if Create fails.
 */
#include "configbackup/app/screen_backup_dialog.h"
#include "configbackup/app/win32_backup_dialog.h"

namespace orvyn::configbackup {

std::optional<int32_t> RunScreenBackupDialog(BackupActions& actions) {
  Win32BackupDialog window;
  BackupDialog dialog(window, actions);
  if (!window.Create(dialog))
    return std::nullopt;
  return window.Run();
}

}  // namespace orvyn::configbackup
