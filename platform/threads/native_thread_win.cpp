#include "platform/threads/native_thread.h"

#include "platform/threads/create_failures.h"
#include "platform/threads/thread_calls.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace orvyn::platform {

struct NativeThread::Control {
  HANDLE handle = nullptr;
  std::atomic<bool> resumed{false};
  // Set before a thread that was never resumed is let go: it ends without running its entry.
  std::atomic<bool> abandoned{false};
  Entry entry = nullptr;
  void* argument = nullptr;
  std::string name;
  ~Control() {
    if (handle != nullptr)
      ::CloseHandle(handle);
  }
};

namespace {

DWORD WINAPI Trampoline(void* raw) {
  std::unique_ptr<std::shared_ptr<NativeThread::Control>> holder(
      static_cast<std::shared_ptr<NativeThread::Control>*>(raw));
  const std::shared_ptr<NativeThread::Control> control = *holder;
  holder.reset();
  if (control->abandoned.load())
    return 0;
  SetCurrentThreadName(control->name);
  control->entry(control->argument);
  return 0;
}

// The stack every thread of the program reserves unless told otherwise: the program file's own.
size_t DefaultStackSize() {
  const auto* image = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  return static_cast<size_t>(nt->OptionalHeader.SizeOfStackReserve);
}

bool HasEnded(HANDLE handle) {
  return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

}  // namespace

std::unique_ptr<NativeThread> NativeThread::CreateSuspended(size_t stack_size, Entry entry,
                                                            void* argument,
                                                            const std::string& name) {
  if (TakeInjectedCreateFailure()) {
    return nullptr;
  }
  auto control = std::make_shared<Control>();
  control->entry = entry;
  control->argument = argument;
  control->name = name;

  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  const size_t granularity = std::max<size_t>(system.dwAllocationGranularity, 1);
  size_t size = std::max(stack_size, DefaultStackSize());
  size = (size + granularity - 1) / granularity * granularity;

  auto holder = std::make_unique<std::shared_ptr<Control>>(control);
  DWORD id = 0;
  const HANDLE handle = ::CreateThread(nullptr, size, Trampoline, holder.get(),
                                       CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
  if (handle == nullptr) {
    return nullptr;
  }
  holder.release();  // the new thread owns it now
  control->handle = handle;
  return std::make_unique<NativeThread>(Key{}, std::move(control), id, size);
}

NativeThread::NativeThread(Key, std::shared_ptr<Control> control, uint32_t id, size_t stack_size)
    : m_control(std::move(control)), m_id(id), m_stackSize(stack_size) {}

NativeThread::~NativeThread() {
  if (!m_control->resumed.exchange(true)) {
    m_control->abandoned.store(true);
    ::ResumeThread(m_control->handle);
  }
  // A thread that drops its own object goes on by itself; its control block lives as long.
  if (::GetCurrentThreadId() != m_id) {
    ::WaitForSingleObject(m_control->handle, INFINITE);
  }
}

void NativeThread::Resume() {
  if (!m_control->resumed.exchange(true)) {
    ::ResumeThread(m_control->handle);
  }
}

// The handle keeps the thread object, so a thread that ended is told apart from any later one.
bool NativeThread::SetAffinityMask(uint64_t mask) {
  return mask != 0 && !HasEnded(m_control->handle) &&
         ::SetThreadAffinityMask(m_control->handle, static_cast<DWORD_PTR>(mask)) != 0;
}

bool NativeThread::SetPriority(int priority) {
  return !HasEnded(m_control->handle) && ::SetThreadPriority(m_control->handle, priority) != 0;
}

int NativeThread::GetPriority() {
  if (HasEnded(m_control->handle)) {
    return kThreadPriorityErrorReturn;
  }
  return ::GetThreadPriority(m_control->handle);
}

}  // namespace orvyn::platform
