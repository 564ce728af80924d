#include "boot/core/boot_install_under_way.h"

#include "boot/core/wide_text.h"
#include "foundation/files/file_util.h"
#include "platform/mutex/named_mutex.h"
#include "suite/startup/suite_mutex_table.h"

namespace orvyn::boot {

std::u16string BootPatchListPath(const std::u16string& userPath) {
  return userPath + u"/downloads/LauncherPatchInstall.list";
}

bool IsBootInstallUnderWay(const std::u16string& userPath) {
  if (!platform::NamedMutex::Exists(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_UPDATER_BOOT)))
    return false;
  // An updater whose list is gone has installed it and only starts the boot program again: that
  // start must go on.
  return foundation::FileUtil::IsFile(
      foundation::Utf8String(Narrow(BootPatchListPath(userPath)).c_str()));
}

}  // namespace orvyn::boot
