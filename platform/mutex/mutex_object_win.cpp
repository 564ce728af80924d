#include "platform/mutex/mutex_object.h"

#include "platform/core/system_handle_win.h"
#include "platform/core/time_scale.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/mutex/mutex_name.h"

#include <windows.h>

#include <new>
#include <utility>

namespace orvyn::platform {
namespace {

constexpr uint32_t kPollMs = 5;
constexpr DWORD kAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// One handle of the system's mutex: ownership, recursion and abandonment are the system's own.
class KernelMutex final : public MutexObject {
 public:
  explicit KernelMutex(OwnedHandle handle) noexcept : m_handle(std::move(handle)) {}
  HANDLE Handle() const { return m_handle.Get(); }

 private:
  const OwnedHandle m_handle;
};

HANDLE HandleOf(MutexObject* object) {
  return static_cast<KernelMutex*>(object)->Handle();
}

// The wait codes are the system's, so its answers pass through as they are.
WaitResult WaitOnce(HANDLE handle, DWORD milliseconds, int& error) {
  const DWORD result = ::WaitForSingleObject(handle, milliseconds);
  error = result == WAIT_FAILED ? static_cast<int>(::GetLastError()) : 0;
  return static_cast<WaitResult>(result);
}

}  // namespace

MutexObject* MutexObject::Obtain(std::string_view name, bool create, bool& existed, int& error) {
  existed = false;
  error = 0;
  if (name.empty()) {
    error = ERROR_INVALID_NAME;
    return nullptr;
  }
  const std::wstring systemName = WideFromUtf8(MutexSystemName(name));
  OwnedHandle handle(create ? ::CreateMutexW(nullptr, FALSE, systemName.c_str())
                            : ::OpenMutexW(kAccess, FALSE, systemName.c_str()));
  const DWORD lastError = ::GetLastError();
  if (!handle.Valid()) {
    error = static_cast<int>(lastError);
    return nullptr;
  }
  existed = !create || lastError == ERROR_ALREADY_EXISTS;
  // Without memory for the object the handle stays here and is closed.
  MutexObject* object = new (std::nothrow) KernelMutex(std::move(handle));
  if (object == nullptr)
    error = ERROR_NOT_ENOUGH_MEMORY;
  return object;
}

void MutexObject::Drop(MutexObject* object) noexcept {
  delete static_cast<KernelMutex*>(object);
}

WaitResult MutexObject::Wait(uint32_t timeoutMs, Clock* clock, Sleeper* sleeper, int& error) {
  const HANDLE handle = HandleOf(this);
  if (clock == nullptr || sleeper == nullptr) {
    return WaitOnce(handle, timeoutMs == INFINITE_WAIT ? INFINITE : ScaledWaitMs(timeoutMs), error);
  }
  // On a clock of the caller's, the wait polls so that the clock alone decides the time-out.
  const uint32_t start = clock->TickCount();
  for (;;) {
    const WaitResult result = WaitOnce(handle, 0, error);
    if (result != static_cast<WaitResult>(WAIT_TIMEOUT))
      return result;
    const uint32_t elapsed = clock->TickCount() - start;
    if (timeoutMs != INFINITE_WAIT && elapsed >= timeoutMs)
      return result;
    const uint32_t left = timeoutMs == INFINITE_WAIT ? kPollMs : timeoutMs - elapsed;
    sleeper->SleepMs(left < kPollMs ? left : kPollMs);
  }
}

bool MutexObject::Release(int& error) {
  if (!::ReleaseMutex(HandleOf(this))) {
    error = static_cast<int>(::GetLastError());
    return false;
  }
  error = 0;
  return true;
}

}  // namespace orvyn::platform
