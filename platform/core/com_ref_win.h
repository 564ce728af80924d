#pragma once
// Windows only: one reference to a COM object, released with its holder.
#include <utility>

namespace orvyn::platform {

template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller holds.
  explicit ComRef(Interface* pointer) noexcept : m_pointer(pointer) {}
  ~ComRef() { Reset(); }
  ComRef(ComRef&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      Reset();
      m_pointer = std::exchange(other.m_pointer, nullptr);
    }
    return *this;
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  void Reset() noexcept {
    if (Interface* pointer = std::exchange(m_pointer, nullptr))
      pointer->Release();
  }
  // Where a call that hands out a reference writes it; the one held before is released first.
  Interface** Out() noexcept {
    Reset();
    return &m_pointer;
  }
  void** OutVoid() noexcept { return reinterpret_cast<void**>(Out()); }
  Interface* Get() const { return m_pointer; }
  Interface* operator->() const { return m_pointer; }
  explicit operator bool() const { return m_pointer != nullptr; }

 private:
  Interface* m_pointer = nullptr;
};

}  // namespace orvyn::platform
