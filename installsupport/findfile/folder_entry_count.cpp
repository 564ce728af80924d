/*
 * Counts a folder's entries by listing it whole, and repeats the listing only while the failure
 * maps to a lock violation.
 */
#include "installsupport/findfile/folder_entry_count.h"

#include <climits>
#include <vector>

#include "platform/core/win32_error.h"

namespace orvyn::installsupport {
namespace fs = platform::fs;
namespace {

constexpr int kListTries = 11;
constexpr uint32_t kLockRetryMs = 10;

}  // namespace

int GetNumberOfFileAndDir(fs::FileSystem& fileSystem, const std::string& folder) {
  std::vector<fs::DirEntry> entries;
  for (int attempt = 1; attempt <= kListTries; ++attempt) {
    int errnoValue = fileSystem.ListDirectory(folder, entries);
    // Capped because a size above INT_MAX would not fit the int returned.
    if (errnoValue == 0)
      return entries.size() > static_cast<size_t>(INT_MAX) ? INT_MAX
                                                           : static_cast<int>(entries.size());
    if (platform::Win32ErrorFromErrno(errnoValue) != platform::ERROR_LOCK_VIOLATION ||
        attempt == kListTries)
      break;
    // Not reached after the last try, so a lasting lock costs at most 10 × 10 = 100 ms of sleep.
    fileSystem.SleepMs(kLockRetryMs);
  }
  return -1;
}

}  // namespace orvyn::installsupport
