#pragma once
// Windows only: our 32-bit window handles are the native windows' own handles (the system keeps
// them within 32 bits, sign-extended), so other processes name a window by the same number.
#include "platform/ui/win32_api.h"

#include <cstdint>

#include "platform/ui/messages.h"

namespace orvyn::platform {

inline HWND ToNativeWindow(WindowHandle window) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(window)));
}

inline WindowHandle FromNativeWindow(HWND window) {
  return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

}  // namespace orvyn::platform
