#include "platform/threads/native_thread.h"

#include "platform/core/system_handle_win.h"
#include "platform/threads/native_thread_start.h"
#include "platform/threads/thread_calls.h"

#include <algorithm>
#include <atomic>

namespace orvyn::platform {

struct NativeThread::Control : ThreadStart {
  explicit Control(ThreadStart start) : ThreadStart(std::move(start)) {}
  OwnedHandle thread;
  std::atomic<bool> resumed{false};
  // Set before a thread that was never resumed is let go: it ends without running its entry.
  std::atomic<bool> abandoned{false};
};

namespace {

DWORD WINAPI Trampoline(void* handOver) {
  const ThreadControl control = TakeHandOver(handOver);
  if (control->abandoned.load())
    return 0;
  SetCurrentThreadName(control->name);
  control->entry(control->argument);
  return 0;
}

bool HasEnded(HANDLE handle) {
  return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

}  // namespace

ThreadControl NewThreadControl(ThreadStart start) {
  return std::make_shared<NativeThread::Control>(std::move(start));
}

// The size is what the thread commits at its start; it reserves what the program file says
// (more when the size asks for more), so a small size never limits how deep the thread goes. With
// no size the program file's commit is taken.
size_t StackSizeFor(size_t asked) {
  if (asked == 0) {
    const auto* image = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return static_cast<size_t>(nt->OptionalHeader.SizeOfStackCommit);
  }
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  const size_t page = std::max<size_t>(system.dwPageSize, 1);
  return (asked + page - 1) / page * page;
}

bool CreateSuspendedThread(const ThreadControl& control, size_t stackSize,
                           std::unique_ptr<ThreadControl>& handOver, uint32_t& id) {
  DWORD threadId = 0;
  control->thread.Reset(
      ::CreateThread(nullptr, stackSize, Trampoline, handOver.get(), CREATE_SUSPENDED, &threadId));
  if (!control->thread.Valid()) {
    return false;
  }
  handOver.release();  // the new thread owns it now
  id = threadId;
  return true;
}

NativeThread::~NativeThread() {
  if (!m_control->resumed.exchange(true)) {
    m_control->abandoned.store(true);
    ::ResumeThread(m_control->thread.Get());
  }
  // A thread that drops its own object goes on by itself; its control block lives as long.
  if (::GetCurrentThreadId() != m_id) {
    ::WaitForSingleObject(m_control->thread.Get(), INFINITE);
  }
}

void NativeThread::Resume() {
  if (!m_control->resumed.exchange(true)) {
    ::ResumeThread(m_control->thread.Get());
  }
}

// The handle keeps the thread object, so a thread that ended is told apart from any later one.
bool NativeThread::SetAffinityMask(uint64_t mask) {
  return mask != 0 && !HasEnded(m_control->thread.Get()) &&
         ::SetThreadAffinityMask(m_control->thread.Get(), static_cast<DWORD_PTR>(mask)) != 0;
}

bool NativeThread::SetPriority(int priority) {
  return !HasEnded(m_control->thread.Get()) &&
         ::SetThreadPriority(m_control->thread.Get(), priority) != 0;
}

int NativeThread::GetPriority() {
  if (HasEnded(m_control->thread.Get())) {
    return kThreadPriorityErrorReturn;
  }
  return ::GetThreadPriority(m_control->thread.Get());
}

}  // namespace orvyn::platform
