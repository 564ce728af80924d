// orvynconfig: backs up the player's game settings into one archive and puts them back from it.
#include "configbackup/app/platform_tool_seams.h"
#include "configbackup/app/screen_backup_dialog.h"
#include "configbackup/tool/config_backup_tool.h"
#include "configbackup/tool/game_archive_operations.h"
#include "configbackup/tool/native_backup_dialog.h"
#include "platform/core/clock.h"
#include "platform/wrapper/wrapper_entry_points.h"

using namespace orvyn;

// Also the Windows program's entry point: its runtime calls main for a windowed program too.
int main() {
  configbackup::GameArchiveOperations archive;
  configbackup::PlatformToolBoxes boxes;
  configbackup::PlatformWaitCursor waitCursor;

  configbackup::ConfigBackupToolSeams seams;
  seams.showBackupDialog = [&] {
    configbackup::ScreenArchivePicker picker;
    configbackup::BackupActions actions({picker, boxes, waitCursor, archive});
    // Without a display there is nothing to show the dialog on.
    configbackup::RunScreenBackupDialog(actions);
  };
  seams.runNativeBackupDialog = [&] {
    platform::WrapperEntryPoints& wrapper = platform::CurrentWrapper();
    configbackup::WrapperArchivePicker picker(wrapper);
    configbackup::BackupActions actions({picker, boxes, waitCursor, archive});
    configbackup::NativeBackupDialog dialog(wrapper, actions);
    dialog.BuildNativeBackupDialog();
    dialog.RunNativeDialogLoop(platform::DefaultSystemSleeper());
    dialog.DestroyNativeBackupDialog();
  };
  // Another instance or no instance mutex: -1, which the system reports as status 255.
  return configbackup::RunConfigBackupTool(seams);
}
