/*
 * Walks /proc/self/task and sets the nice value thread by thread, since setpriority on Linux
 * changes a single thread.
 */
#include "platform/process/process_priority.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>

namespace orvyn::platform {

bool SetProcessPriorityClass(uint32_t priorityClass) {
  int nice = 0;
  if (priorityClass == BELOW_NORMAL_PRIORITY_CLASS)
    nice = 5;
  else if (priorityClass != NORMAL_PRIORITY_CLASS)
    return false;
  std::unique_ptr<DIR, int (*)(DIR*)> tasks(::opendir("/proc/self/task"), ::closedir);
  if (!tasks)
    return false;
  bool all = true;
  while (dirent* entry = ::readdir(tasks.get())) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    // Skips "." and "..", which are not thread ids.
    if (id <= 0 || *end != '\0')
      continue;
    // One failure makes the answer false, but the remaining threads are still changed.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) != 0)
      all = false;
  }
  return all;
}

}  // namespace orvyn::platform
