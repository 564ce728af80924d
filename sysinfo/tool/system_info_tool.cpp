#include "sysinfo/tool/system_info_tool.h"

#include "platform/mutex/named_mutex.h"
#include "suite/startup/installer_check.h"
#include "suite/startup/suite_mutex_table.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::sysinfo {

bool LaunchSibling64() {
  return false;
}

int RunSystemInfoTool(const SystemInfoToolSeams& seams) {
  platform::WrapperEntryPoints& wrapper =
      seams.wrapper ? *seams.wrapper : platform::CurrentWrapper();
  bool underWrapper = wrapper.IsTransgaming() != 0;
  if (!underWrapper && seams.isWow64() && seams.launchSibling64())
    return 0;
  if (suite::IsInstallerRunning())
    return 0;
  suite::HoldBootCommonMutex();

  platform::NamedMutex instance;
  if (!instance.Create(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_SYSINFO)))
    return 0;
  if (instance.AlreadyExisted())
    return 0;

  SelectUiLanguage();
  if (underWrapper) {
    if (seams.runNativeReportDialog)
      seams.runNativeReportDialog();
  } else if (seams.showReportDialog) {
    seams.showReportDialog();
  }
  instance.Close();
  return 0;
}

}  // namespace orvyn::sysinfo
