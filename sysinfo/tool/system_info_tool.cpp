/*
 * Decides whether this process shows the report and in which dialog. A 64-bit build that starts
 * takes over; a running installer or an earlier instance ends the run; after that the language is
 * chosen and one dialog runs.
 */
#include "sysinfo/tool/system_info_tool.h"

#include "platform/mutex/named_mutex.h"
#include "suite/startup/installer_check.h"
#include "suite/startup/suite_mutex_table.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::sysinfo {

std::u16string SiblingPath64(std::u16string_view ownPath) {
  constexpr size_t kPathUnits = 262;
  const size_t dot = ownPath.rfind(u'.');
  if (dot == std::u16string_view::npos)
    return std::u16string();
  std::u16string path(ownPath.substr(0, dot));
  path += u"64.exe";
  if (path.size() + 1 > kPathUnits)
    return std::u16string();
  return path;
}

int RunSystemInfoTool(const SystemInfoToolSeams& seams) {
  platform::WrapperEntryPoints& wrapper =
      seams.wrapper ? *seams.wrapper : platform::CurrentWrapper();
  bool underWrapper = wrapper.IsTransgaming() != 0;
  // Tried before this function takes a mutex, so the new process is not turned away by one held
  // here.
  if (!underWrapper && seams.isWow64() && seams.launchSibling64())
    return 0;
  if (suite::IsInstallerRunning())
    return 0;
  suite::HoldBootCommonMutex();

  platform::NamedMutex instance;
  if (!instance.Create(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_SYSINFO)))
    return 0;
  // Create succeeds for a mutex that is already there too, so a second instance is told apart
  // here.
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
