#include "platform/ui/win32_api.h"

#include "installsupport/boxwindow/box_run_steps.h"
#include "installsupport/boxwindow/message_box_run.h"
#include "installsupport/boxwindow/my_message_box_win.h"

namespace orvyn::installsupport::WinComponent {
namespace {

// The library's own module, for the classes of a box without an owner.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

HWND AsWindow(BrixWindow window) {
  HWND handle = reinterpret_cast<HWND>(window);
  return handle != nullptr && ::IsWindow(handle) ? handle : nullptr;
}

}  // namespace

bool PrepareBoxRun(BrixWindow& owner) {
  owner = AsWindow(owner);
  // The classes are registered for the owner's instance, as the installer's own windows are.
  HINSTANCE instance = owner != nullptr
                           ? reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE))
                           : nullptr;
  SetBoxInstance(instance != nullptr ? instance : OwnModule());
  return true;
}

int ShowBox(BrixWindow owner, const BoxContent& content) {
  return ShowBoxOf<MyMessageBox>(owner, content);
}

int BringWindowToForeground(BrixWindow window) {
  HWND target = AsWindow(window);
  if (target == nullptr)
    return 0;
  const DWORD foregroundThread = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
  const DWORD windowThread = ::GetWindowThreadProcessId(target, nullptr);
  // A thread's input cannot be attached to itself; when the window's thread is in front already
  // there is nothing to attach, and the window is brought forward all the same.
  const bool attach = foregroundThread != 0 && foregroundThread != windowThread;
  if (attach)
    ::AttachThreadInput(windowThread, foregroundThread, TRUE);

  DWORD lockTimeout = 0;
  const bool haveTimeout =
      ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockTimeout, 0) != FALSE;
  ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
  ::SetForegroundWindow(target);
  RECT rect{};
  ::GetWindowRect(target, &rect);
  ::SetWindowPos(target, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (haveTimeout) {
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                            reinterpret_cast<PVOID>(static_cast<uintptr_t>(lockTimeout)), 0);
  }
  if (!attach)
    return 1;
  return ::AttachThreadInput(windowThread, foregroundThread, FALSE) != FALSE ? 1 : 0;
}

}  // namespace orvyn::installsupport::WinComponent
