#include "platform/threads/scheduling.h"

#include "platform/core/system_handle_win.h"
#include "platform/threads/native_thread.h"

namespace orvyn::platform {
namespace {

OwnedHandle OpenThread(uint32_t threadId, DWORD access) {
  return OwnedHandle(::OpenThread(access, FALSE, threadId));
}

}  // namespace

// Windows lowers and raises threads by their priority levels directly, and any level can be
// taken back.
LoweringMethod ChooseLoweringMethod() {
  return LoweringMethod::kNice;
}

bool ApplyThreadPriority(uint32_t threadId, int priority, LoweringMethod /*method*/) {
  const OwnedHandle thread =
      OpenThread(threadId, THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION);
  return thread.Valid() && ::SetThreadPriority(thread.Get(), priority) != 0;
}

int ReadThreadPriority(uint32_t threadId) {
  const OwnedHandle thread = OpenThread(threadId, THREAD_QUERY_INFORMATION);
  if (!thread.Valid()) {
    return kThreadPriorityErrorReturn;
  }
  return ::GetThreadPriority(thread.Get());
}

// The class is the process's own: every thread's level is counted from it.
bool SetProcessPriorityClass(uint32_t priorityClass) {
  if (priorityClass != NORMAL_PRIORITY_CLASS && priorityClass != BELOW_NORMAL_PRIORITY_CLASS) {
    return false;
  }
  return ::SetPriorityClass(::GetCurrentProcess(), priorityClass) != 0;
}

}  // namespace orvyn::platform
