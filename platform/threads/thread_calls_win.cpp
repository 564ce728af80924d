#include "platform/threads/thread_calls.h"

#include "platform/core/clock.h"
#include "platform/core/system_call_log.h"
#include "platform/core/utf8_wide_win.h"

#include <windows.h>

namespace orvyn::platform {
namespace {

// Thread descriptions came with Windows 10 (1607); older systems simply keep threads unnamed.
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

template <typename Function>
Function KernelFunction(const char* name) {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr)
    return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(kernel, name)));
}

uint64_t AffinityOfProcess() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
    return 0;
  return process;
}

}  // namespace

uint32_t CurrentThreadId() {
  return ::GetCurrentThreadId();
}

void SleepMilliseconds(uint32_t milliseconds) {
  if (milliseconds == 0) {
    ::Sleep(0);
    return;
  }
  DefaultSystemSleeper().SleepMs(milliseconds);
}

void YieldTimeSlice() {
  ::Sleep(0);
}

bool SetCurrentThreadName(const std::string& name) {
  static const SetDescription set = KernelFunction<SetDescription>("SetThreadDescription");
  if (set == nullptr)
    return false;
  return SUCCEEDED(set(::GetCurrentThread(), WideFromUtf8(CutThreadName(name)).c_str()));
}

std::string GetCurrentThreadName() {
  static const GetDescription get = KernelFunction<GetDescription>("GetThreadDescription");
  PWSTR text = nullptr;
  if (get == nullptr || FAILED(get(::GetCurrentThread(), &text)) || text == nullptr)
    return {};
  std::string name = Utf8FromWide(text);
  ::LocalFree(text);
  return name;
}

bool SetCurrentThreadAffinityMask(uint64_t mask) {
  if (mask == 0)
    return false;
  return ::SetThreadAffinityMask(::GetCurrentThread(), static_cast<DWORD_PTR>(mask)) != 0;
}

// Wine takes the preference without a way to read it back: the call is noted for tests.
bool SetCurrentThreadIdealProcessor(uint32_t processor) {
  NoteSystemCall("SetThreadIdealProcessor", {processor});
  return ::SetThreadIdealProcessor(::GetCurrentThread(), processor) != static_cast<DWORD>(-1);
}

// The system answers a thread's mask only as the old value of a change: the mask is set to the
// process's and put straight back.
uint64_t GetCurrentThreadAffinityMask() {
  const uint64_t process = AffinityOfProcess();
  if (process == 0)
    return 0;
  const DWORD_PTR old = ::SetThreadAffinityMask(::GetCurrentThread(), process);
  if (old == 0)
    return 0;
  ::SetThreadAffinityMask(::GetCurrentThread(), old);
  return old;
}

bool GetProcessAffinityMask(uint64_t* process_mask, uint64_t* system_mask) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
    return false;
  *process_mask = process;
  *system_mask = system;
  return true;
}

bool SpreadCurrentThreadOverProcess() {
  const uint64_t process = AffinityOfProcess();
  return process != 0 && SetCurrentThreadAffinityMask(process);
}

}  // namespace orvyn::platform
