/*
 * Reads the installer's state from the existence of named mutexes, and shows this program's own
 * presence in the same way.
 */
#include "suite/startup/installer_check.h"

#include "platform/mutex/named_mutex.h"
#include "suite/startup/suite_mutex_table.h"

namespace orvyn::suite {

using platform::NamedMutex;

bool IsInstallerRunning() {
  // Tested first because it overrides the other: both mutexes may exist at once.
  if (NamedMutex::Exists(SuiteMutexTable::Name(SUITE_MUTEX_INSTALLER_INSTALLING)))
    return false;
  return NamedMutex::Exists(SuiteMutexTable::Name(SUITE_MUTEX_INST_COMMON));
}

bool HoldBootCommonMutex() {
  // Closed only as the process ends.
  static const NamedMutex handle = [] {
    NamedMutex mutex;
    mutex.Create(SuiteMutexTable::Name(SUITE_MUTEX_BOOT_COMMON));
    return mutex;
  }();
  return handle.IsOpen();
}

}  // namespace orvyn::suite
