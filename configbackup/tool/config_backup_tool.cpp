/*
 * Decides whether the tool may start and which of two dialogs it then shows. The installer check
 * comes before the mutex is made, so that exit returns 0, while a second instance gets -1.
 */
#include "configbackup/tool/config_backup_tool.h"

#include "platform/mutex/named_mutex.h"
#include "suite/startup/installer_check.h"
#include "suite/startup/suite_mutex_table.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::configbackup {

int RunConfigBackupTool(const ConfigBackupToolSeams& seams) {
  if (suite::IsInstallerRunning())
    return 0;
  // Held until the tool ends.
  platform::NamedMutex instance;
  if (!instance.Create(suite::SuiteMutexTable::CONFIG_TOOL_MUTEX_NAME) ||
      instance.AlreadyExisted()) {
    return TOOL_EXIT_NOT_STARTED;
  }
  sysinfo::SelectUiLanguage();
  platform::WrapperEntryPoints& wrapper =
      seams.wrapper ? *seams.wrapper : platform::CurrentWrapper();
  if (wrapper.IsTransgaming() != 0) {
    if (seams.runNativeBackupDialog)
      seams.runNativeBackupDialog();
  } else if (seams.showBackupDialog) {
    seams.showBackupDialog();
  }
  // Also reached when the chosen dialog function is empty; nothing is shown then.
  return 0;
}

}  // namespace orvyn::configbackup
