#pragma once
// Windows only: COM for one gathering on this thread, the interfaces it hands out, and the
// libraries loaded for it.
#include "platform/ui/win32_api.h"

#include <objbase.h>

#include "platform/core/com_ref_win.h"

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

using platform::ComRef;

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
