#pragma once
// The module that holds the suite's code: the program, or the library it was linked into, whose
// resources are the ones it carries.
#include <windows.h>

namespace orvyn::platform {

inline HMODULE OwnModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

}  // namespace orvyn::platform
