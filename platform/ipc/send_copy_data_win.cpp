// WM_COPYDATA through the system, to windows found by their class.
#include "platform/ui/win32_api.h"
// The system's FindWindow macro would rename ours.
#undef FindWindow

#include "platform/core/time_scale.h"
#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/ui/hwnd.h"

namespace orvyn::platform {
namespace {

HWND NativeOrNull(WindowHandle window) {
  return window == NULL_WINDOW ? nullptr : ToNativeWindow(window);
}

HWND MessageOnlyWindows() {
  return ToNativeWindow(HWND_MESSAGE);
}

}  // namespace

// A nonzero wParam from the caller wins over the sender's window: given 0 and window 0x5012 yield
// 0x5012, given 7 yields 7.
WParam detail::SenderWParam(WParam given, WindowHandle senderWindow) {
  return given != 0 ? given : static_cast<WParam>(senderWindow);
}

// Blocks until the receiver answers or the scaled bound runs out. An empty result means the send
// failed or timed out, while a receiver's own answer of 0 comes back as 0.
std::optional<int64_t> SendCopyData(WindowHandle window, WParam wParam, const CopyDataStruct& data,
                                    uint32_t boundMs) {
  if (data.cbData > kFrameHardMaximum || (data.cbData != 0 && data.lpData == nullptr))
    return std::nullopt;
  HWND target = NativeOrNull(window);
  if (target == nullptr || !::IsWindow(target))
    return std::nullopt;
  COPYDATASTRUCT native{static_cast<ULONG_PTR>(data.dwData), static_cast<DWORD>(data.cbData),
                        const_cast<void*>(data.lpData)};
  DWORD_PTR result = 0;
  // The frame lives on this stack, so it is sent and not posted. Without SMTO_BLOCK this thread
  // still handles messages sent to it while it waits, so a receiver can send back from inside its
  // handler.
  if (!::SendMessageTimeoutW(target, WM_COPYDATA, static_cast<WPARAM>(wParam),
                             reinterpret_cast<LPARAM>(&native), SMTO_ABORTIFHUNG,
                             ScaledWaitMs(boundMs), &result))
    return std::nullopt;
  return static_cast<int64_t>(result);
}

std::optional<pid_t> GetWindowProcessId(WindowHandle window) {
  HWND hwnd = NativeOrNull(window);
  DWORD process = 0;
  if (hwnd == nullptr || ::GetWindowThreadProcessId(hwnd, &process) == 0 || process == 0)
    return std::nullopt;
  return static_cast<pid_t>(process);
}

bool IsWindowGone(WindowHandle window) {
  HWND hwnd = NativeOrNull(window);
  return hwnd == nullptr || !::IsWindow(hwnd);
}

WindowHandle FindWindow(const std::string& className) {
  return FindWindow(className, nullptr);
}

WindowHandle FindWindow(const std::string& className, const std::function<bool(pid_t)>& owner) {
  const Utf16String name = Utf8ToUtf16(className);
  const wchar_t* wideName = AsWide(name);
  // Top-level windows first, then message-only ones; each list top first.
  for (HWND parent : {static_cast<HWND>(nullptr), MessageOnlyWindows()}) {
    // A null parent searches the desktop's children, HWND_MESSAGE the message-only windows.
    // Starting after the last find moves the search past a window that owner refused.
    for (HWND found = ::FindWindowExW(parent, nullptr, wideName, nullptr); found != nullptr;
         found = ::FindWindowExW(parent, found, wideName, nullptr)) {
      if (!owner)
        return FromNativeWindow(found);
      DWORD process = 0;
      // A window gone since it was found has no thread, so owner is not asked about it.
      if (::GetWindowThreadProcessId(found, &process) != 0 && owner(static_cast<pid_t>(process)))
        return FromNativeWindow(found);
    }
  }
  return NULL_WINDOW;
}

}  // namespace orvyn::platform
