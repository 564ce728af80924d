#pragma once
// Windows only: COM for one gathering on this thread, and the interfaces it hands out.
#include "platform/ui/win32_api.h"

#include <objbase.h>

namespace orvyn::sysinfo {

// Uninitialises only when this scope did the initialising.
class ComScope {
 public:
  ComScope() : m_result(::CoInitialize(nullptr)) {}
  ~ComScope() {
    if (m_result == S_OK)
      ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT m_result;
};

template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  void Reset() {
    if (m_pointer)
      m_pointer->Release();
    m_pointer = nullptr;
  }
  T** Out() {
    Reset();
    return &m_pointer;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* Get() const { return m_pointer; }
  T* operator->() const { return m_pointer; }
  explicit operator bool() const { return m_pointer != nullptr; }

 private:
  T* m_pointer = nullptr;
};

// A library loaded for one query and freed after it.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const wchar_t* name) : m_module(::LoadLibraryW(name)) {}
  ~LoadedLibrary() {
    if (m_module)
      ::FreeLibrary(m_module);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  template <class F>
  F Find(const char* name) const {
    return m_module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m_module, name)))
                    : nullptr;
  }

 private:
  HMODULE m_module;
};

}  // namespace orvyn::sysinfo
