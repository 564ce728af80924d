/*
 * Carries out the window calls with the Win32 functions of the same names. InitializeUi ties the
 * on-screen part to one thread, and most calls then go through OnScreenRecord, which turns a
 * handle into the caller's record or null; a null record makes the call report failure. Top-level
 * windows are placed by their client area, so frame sizes are worked out here.
 */
#include "platform/ui/native_window.h"

#include <atomic>
#include <vector>

#include "platform/core/utf8_wide_win.h"
#include "platform/ui/hwnd.h"
#include "platform/ui/win32_api.h"
#include "platform/ui/window_records_win.h"

namespace orvyn::platform {
namespace detail {
namespace {

// The thread that opened the display; 0 until one did.
std::atomic<DWORD> g_uiThread{0};

// The caller's window when it has an on-screen part, or null.
std::shared_ptr<WindowRecord> OnScreenRecord(WindowHandle window) {
  auto record = FindOwnWindowRecord(window);
  if (!record || !record->onScreen || !IsUiThread()) {
    return nullptr;
  }
  return record;
}

// Goes by the style kept in the record, not by asking the system.
bool IsTopLevel(const WindowRecord& record) {
  return (record.style & WS_CHILD) == 0;
}

// The outer rectangle of a top-level window whose client area is the given one.
RECT OuterRect(HWND hwnd, int x, int y, int width, int height) {
  // The frame is added around the client area according to the window's current styles. A client
  // area of 300 x 200 at (100, 100), with a frame of 8 pixels at the sides and bottom and 31 at
  // the top, gives (92, 69) to (408, 308).
  RECT outer{x, y, x + width, y + height};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE)));
  return outer;
}

}  // namespace

// False on every thread until InitializeUi has succeeded.
bool IsUiThread() {
  const DWORD ui = g_uiThread.load();
  return ui != 0 && ui == ::GetCurrentThreadId();
}

}  // namespace detail

using detail::OnScreenRecord;

bool InitializeUi(UiGraphics) {
  if (IsUiInitialized()) {
    return detail::IsUiThread();
  }
  // Without a desktop to draw on (a service's window station, say) there is no display.
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) {
    return false;
  }
  ::ReleaseDC(nullptr, screen);
  if (::GetSystemMetrics(SM_CXSCREEN) <= 0) {
    return false;
  }
  DWORD none = 0;
  // Stores the caller's id only if no thread has claimed the role yet. When two threads race, one
  // wins and the other gets false from the check below.
  detail::g_uiThread.compare_exchange_strong(none, ::GetCurrentThreadId());
  return detail::IsUiThread();
}

bool IsUiInitialized() {
  return detail::g_uiThread.load() != 0;
}

bool ShowWindow(WindowHandle window, int command) {
  auto record = OnScreenRecord(window);
  if (!record) {
    return false;
  }
  // Read before the command runs, because the command may change it.
  const bool wasVisible = IsWindowVisible(window);
  ::ShowWindow(record->hwnd, command);
  return wasVisible;
}

bool IsWindowVisible(WindowHandle window) {
  auto record = OnScreenRecord(window);
  // The window's own state, whatever its parent's is.
  return record && (::GetWindowLongW(record->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool SetForegroundWindow(WindowHandle window) {
  auto record = OnScreenRecord(window);
  return record && detail::IsTopLevel(*record) && ::SetForegroundWindow(record->hwnd) != FALSE;
}

bool SetFocus(WindowHandle window) {
  auto record = OnScreenRecord(window);
  if (!record) {
    return false;
  }
  ::SetFocus(record->hwnd);
  // The system call returns the window that had the focus before, which can be null on success
  // too, so the result is checked by asking who has it now.
  return ::GetFocus() == record->hwnd;
}

WindowHandle GetFocus() {
  // The system reports the focus of the calling thread's own message queue, so windows of other
  // threads give null here.
  HWND focused = ::GetFocus();
  if (focused == nullptr) {
    return NULL_WINDOW;
  }
  const WindowHandle window = FromNativeWindow(focused);
  return detail::FindOwnWindowRecord(window) ? window : NULL_WINDOW;
}

bool SetWindowText(WindowHandle window, const std::string& text) {
  auto record = OnScreenRecord(window);
  if (!record || !detail::IsTopLevel(*record)) {
    return false;
  }
  return ::SetWindowTextW(record->hwnd, WideFromUtf8(text).c_str()) != FALSE;
}

bool GetClientRect(WindowHandle window, Rect* rect) {
  auto record = OnScreenRecord(window);
  RECT client{};
  if (!record || ::GetClientRect(record->hwnd, &client) == FALSE) {
    return false;
  }
  *rect = {0, 0, client.right - client.left, client.bottom - client.top};
  return true;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height) {
  auto record = OnScreenRecord(window);
  if (!record) {
    return false;
  }
  // A child's position is already relative to its parent's client area and is passed on unchanged;
  // a top-level window has its frame added first.
  if (!detail::IsTopLevel(*record)) {
    return ::MoveWindow(record->hwnd, x, y, width, height, TRUE) != FALSE;
  }
  const RECT outer = detail::OuterRect(record->hwnd, x, y, width, height);
  return ::MoveWindow(record->hwnd, outer.left, outer.top, outer.right - outer.left,
                      outer.bottom - outer.top, TRUE) != FALSE;
}

int GetScreenWidth() {
  return IsUiInitialized() ? ::GetSystemMetrics(SM_CXSCREEN) : 0;
}

int GetScreenHeight() {
  return IsUiInitialized() ? ::GetSystemMetrics(SM_CYSCREEN) : 0;
}

bool InvalidateRect(WindowHandle window, const Rect* rect) {
  auto record = OnScreenRecord(window);
  if (!record) {
    return false;
  }
  if (rect == nullptr) {
    // TRUE asks for the background to be erased before the paint.
    return ::InvalidateRect(record->hwnd, nullptr, TRUE) != FALSE;
  }
  const RECT area{rect->left, rect->top, rect->right, rect->bottom};
  return ::InvalidateRect(record->hwnd, &area, TRUE) != FALSE;
}

bool UpdateWindow(WindowHandle window) {
  auto record = OnScreenRecord(window);
  return record && ::UpdateWindow(record->hwnd) != FALSE;
}

bool SetWindowRegion(WindowHandle window, const Region& region) {
  auto record = OnScreenRecord(window);
  if (!record) {
    return false;
  }
  if (region.empty()) {
    return ::SetWindowRgn(record->hwnd, nullptr, TRUE) != 0;
  }
  // One block holds the header followed directly by the rectangles, the layout ExtCreateRegion
  // expects. Two rectangles take 32 + 2 * 16 = 64 bytes.
  std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + region.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  *header = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(region.size()), 0, {}};
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  // Starts from the first rectangle, which exists because an empty region returned above, and
  // grows to enclose the rest.
  RECT bounds{region.front().left, region.front().top, region.front().right, region.front().bottom};
  for (size_t i = 0; i < region.size(); ++i) {
    const Rect& r = region[i];
    rects[i] = {r.left, r.top, r.right, r.bottom};
    ::UnionRect(&bounds, &bounds, &rects[i]);
  }
  header->rcBound = bounds;
  HRGN shape = ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                 reinterpret_cast<const RGNDATA*>(data.data()));
  if (shape == nullptr) {
    return false;
  }
  // The region is given in client coordinates; the system takes it from the window's corner.
  POINT origin{0, 0};
  // With the client corner at (108, 131) and the window's corner at (100, 100) on the screen, the
  // region is shifted by (8, 31).
  RECT outer{};
  ::ClientToScreen(record->hwnd, &origin);
  ::GetWindowRect(record->hwnd, &outer);
  ::OffsetRgn(shape, origin.x - outer.left, origin.y - outer.top);
  if (::SetWindowRgn(record->hwnd, shape, TRUE) == 0) {
    ::DeleteObject(shape);  // the system owns it only when it took it
    return false;
  }
  return true;
}

bool SetCloseEnabled(WindowHandle window, bool enabled) {
  auto record = OnScreenRecord(window);
  if (!record || !detail::IsTopLevel(*record)) {
    return false;
  }
  // The flag is for the code that handles the close request; the menu item below greys out the
  // title-bar button.
  record->closeEnabled = enabled;
  if (HMENU menu = ::GetSystemMenu(record->hwnd, FALSE)) {
    ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
  return true;
}

PaintScope::PaintScope(WindowHandle window) : m_context(nullptr) {
  // Takes the context from the caller's own record without asking for the UI thread; an unknown
  // handle leaves it null.
  if (auto record = detail::FindOwnWindowRecord(window)) {
    m_context = record->painting;
  }
}

}  // namespace orvyn::platform
