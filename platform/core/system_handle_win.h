#pragma once
// Windows only: a handle of the system's that closes with its holder. One template serves every
// kind of handle; the kinds differ only in the call that closes them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <utility>

namespace orvyn::platform {

template <typename Handle, bool (*Close)(Handle)>
class SystemHandle {
 public:
  SystemHandle() = default;
  explicit SystemHandle(Handle handle) noexcept : m_handle(handle) {}
  ~SystemHandle() { Reset(); }
  SystemHandle(SystemHandle&& other) noexcept : m_handle(other.Release()) {}
  SystemHandle& operator=(SystemHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = other.Release();
    }
    return *this;
  }
  SystemHandle(const SystemHandle&) = delete;
  SystemHandle& operator=(const SystemHandle&) = delete;

  // Null and INVALID_HANDLE_VALUE, which the file calls answer for none, hold nothing.
  bool Valid() const {
    return m_handle != nullptr && m_handle != reinterpret_cast<Handle>(INVALID_HANDLE_VALUE);
  }
  explicit operator bool() const { return Valid(); }
  Handle Get() const { return m_handle; }
  // Lets the handle go unclosed.
  Handle Release() noexcept { return std::exchange(m_handle, Handle{}); }
  // Closes the handle held, if any, and holds the one given; false when the close failed.
  bool Reset(Handle handle = Handle{}) noexcept {
    const bool closed = !Valid() || Close(m_handle);
    m_handle = handle;
    return closed;
  }
  // Where a call that opens a handle writes it; the one held before is closed first.
  Handle* Out() noexcept {
    Reset();
    return &m_handle;
  }

 private:
  Handle m_handle{};
};

inline bool CloseKernelHandle(HANDLE handle) {
  return ::CloseHandle(handle) != FALSE;
}

// A kernel object's handle: a file, process, thread, event, mutex or snapshot.
using OwnedHandle = SystemHandle<HANDLE, CloseKernelHandle>;

}  // namespace orvyn::platform
