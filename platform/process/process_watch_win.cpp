#include "platform/process/process_watch.h"

#include <windows.h>

#include <utility>

namespace orvyn::platform {
namespace {

constexpr DWORD kAccess = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;

HANDLE AsHandle(intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

bool Ended(HANDLE process) {
  return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

}  // namespace

ProcessWatch::ProcessWatch(ProcessId id) {
  if (id <= 0)
    return;
  if (const HANDLE process = ::OpenProcess(kAccess, FALSE, static_cast<DWORD>(id)))
    m_handle = reinterpret_cast<intptr_t>(process);
}

ProcessWatch::~ProcessWatch() {
  if (m_handle != kNone)
    ::CloseHandle(AsHandle(m_handle));
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNone)) {}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept {
  if (this != &other) {
    if (m_handle != kNone)
      ::CloseHandle(AsHandle(m_handle));
    m_handle = std::exchange(other.m_handle, kNone);
  }
  return *this;
}

bool ProcessWatch::HasEnded() const {
  return m_handle != kNone && Ended(AsHandle(m_handle));
}

// A process object lives on while any handle holds it, so an ended process whose handle is still
// open is found and seen to have ended; an id that names no process is refused as a parameter.
bool ProcessHasEnded(ProcessId id) {
  if (id <= 0)
    return false;
  const HANDLE process = ::OpenProcess(kAccess, FALSE, static_cast<DWORD>(id));
  if (process == nullptr)
    return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = Ended(process);
  ::CloseHandle(process);
  return ended;
}

}  // namespace orvyn::platform
