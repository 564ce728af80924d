/*
 * Applies Windows priority levels to Linux threads through nice values or the batch scheduling
 * class. ChooseLoweringMethod decides which one the process can undo, and ApplyThreadPriority acts
 * on that choice for one thread. ReadThreadPriority maps the kernel's state back to a level, and
 * SetProcessPriorityClass applies one level to the threads listed under /proc.
 */
#include "platform/threads/scheduling.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/threads/native_thread.h"

namespace orvyn::platform {
namespace {

constexpr int kCapSysNice = 23;

bool HasSysNiceCapability() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) == 0) {
      // The mask is hexadecimal and follows the seven characters of the label; strtoull skips the
      // tab between them.
      const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      return ((mask >> kCapSysNice) & 1) != 0;
    }
  }
  return false;
}

bool SetPolicy(uint32_t threadId, int policy) {
  // Both policies used here, SCHED_OTHER and SCHED_BATCH, require a static priority of 0.
  const sched_param parameters{};
  return ::sched_setscheduler(static_cast<pid_t>(threadId), policy, &parameters) == 0;
}

}  // namespace

LoweringMethod ChooseLoweringMethod() {
  // A soft limit of 20 reaches nice 0 (20 - 20), while 19 would stop at nice 1.
  rlimit limit{};
  // RLIMIT_NICE n allows nice values down to 20 - n.
  const bool limitAllows = ::getrlimit(RLIMIT_NICE, &limit) == 0 &&
                           (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 20);
  return limitAllows || HasSysNiceCapability() ? LoweringMethod::kNice
                                               : LoweringMethod::kBatchClass;
}

bool ApplyThreadPriority(uint32_t threadId, int priority, LoweringMethod method) {
  if (method == LoweringMethod::kBatchClass && priority < kThreadPriorityNormal) {
    return SetPolicy(threadId, SCHED_BATCH);
  }
  const int policy = ::sched_getscheduler(static_cast<pid_t>(threadId));
  if (policy < 0) {
    return false;
  }
  // Leaves the batch class first, or a thread lowered that way would stay in it after going back
  // to normal.
  if (policy != SCHED_OTHER && !SetPolicy(threadId, SCHED_OTHER)) {
    return false;
  }
  if (method == LoweringMethod::kBatchClass && priority == kThreadPriorityNormal) {
    return true;  // nice was never touched
  }
  // On Linux PRIO_PROCESS with a thread id changes that thread alone, not the whole process.
  return ::setpriority(PRIO_PROCESS, threadId, NiceFromThreadPriority(priority)) == 0;
}

int ReadThreadPriority(uint32_t threadId) {
  const int policy = ::sched_getscheduler(static_cast<pid_t>(threadId));
  if (policy < 0) {
    return kThreadPriorityErrorReturn;
  }
  // The class doesn't record which lower level was asked for, so one level stands for all of them.
  if (policy == SCHED_BATCH || policy == SCHED_IDLE) {
    return kThreadPriorityLowest;
  }
  // -1 is also a valid nice value, so only errno, cleared beforehand, tells an error apart.
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, threadId);
  if (nice == -1 && errno != 0) {
    return kThreadPriorityErrorReturn;
  }
  return ThreadPriorityFromNice(nice);
}

bool SetProcessPriorityClass(uint32_t priorityClass) {
  if (priorityClass != NORMAL_PRIORITY_CLASS && priorityClass != BELOW_NORMAL_PRIORITY_CLASS) {
    return false;
  }
  const LoweringMethod method = ChooseLoweringMethod();
  const int priority =
      priorityClass == NORMAL_PRIORITY_CLASS ? kThreadPriorityNormal : kThreadPriorityBelowNormal;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) {
    return false;
  }
  // A refusal is remembered but doesn't stop the loop, so the remaining threads still get the new
  // level.
  bool all = true;
  while (const dirent* entry = ::readdir(tasks)) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(entry->d_name, &end, 10);
    // Skips "." and "..", where strtoul stops at the first character.
    if (*end == '\0' && id != 0) {
      // A thread that ended meanwhile is no failure.
      all &= ApplyThreadPriority(static_cast<uint32_t>(id), priority, method) || errno == ESRCH;
    }
  }
  ::closedir(tasks);
  return all;
}

}  // namespace orvyn::platform
