#include "platform/threads/scheduling.h"

#include "platform/threads/native_thread.h"

#include <windows.h>

namespace orvyn::platform {
namespace {

class ThreadHandle {
 public:
  ThreadHandle(uint32_t threadId, DWORD access) : m_handle(::OpenThread(access, FALSE, threadId)) {}
  ~ThreadHandle() {
    if (m_handle != nullptr)
      ::CloseHandle(m_handle);
  }
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

}  // namespace

// Windows lowers and raises threads by their priority levels directly, and any level can be
// taken back.
LoweringMethod ChooseLoweringMethod() {
  return LoweringMethod::kNice;
}

bool ApplyThreadPriority(uint32_t threadId, int priority, LoweringMethod /*method*/) {
  const ThreadHandle thread(threadId, THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION);
  return thread.Get() != nullptr && ::SetThreadPriority(thread.Get(), priority) != 0;
}

int ReadThreadPriority(uint32_t threadId) {
  const ThreadHandle thread(threadId, THREAD_QUERY_INFORMATION);
  if (thread.Get() == nullptr) {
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
