#include "platform/ui/win32_api.h"

#include "platform/dialogs/wait_cursor.h"
#include "platform/ui/hwnd.h"

namespace orvyn::platform {

struct ScopedWaitCursor::Shown {
  HCURSOR previous = nullptr;
};

ScopedWaitCursor::ScopedWaitCursor(WindowHandle window) {
  // The cursor is the thread's: it shows over the window as long as that thread does not handle
  // messages, which is while the work runs.
  HWND native = window != NULL_WINDOW ? ToNativeWindow(window) : nullptr;
  if (native == nullptr || !::IsWindow(native) ||
      ::GetWindowThreadProcessId(native, nullptr) != ::GetCurrentThreadId())
    return;
  m_shown = std::make_unique<Shown>();
  m_shown->previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}

ScopedWaitCursor::~ScopedWaitCursor() {
  if (m_shown)
    ::SetCursor(m_shown->previous);
}

}  // namespace orvyn::platform
