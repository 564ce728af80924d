#include "platform/ui/window.h"

#include <mutex>
#include <string>

#include "platform/core/utf8_wide_win.h"
#include "platform/ui/class_icons_win.h"
#include "platform/ui/hwnd.h"
#include "platform/ui/native_window.h"
#include "platform/ui/win32_api.h"
#include "platform/ui/window_records_win.h"
#include "platform/ui/window_table.h"

namespace orvyn::platform {
namespace detail {
namespace {

HINSTANCE ModuleInstance() {
  return ::GetModuleHandleW(nullptr);
}

// The window being made on this thread, between CreateWindowExW and its first message.
thread_local std::shared_ptr<WindowRecord> t_creating;

// Forgets the windows a thread still owns when it ends; the system destroys the native ones.
// The ending thread is asked for its id: the object's own bytes may already be gone then.
struct ThreadWindows {
  bool used = false;
  ~ThreadWindows() {
    const DWORD threadId = ::GetCurrentThreadId();
    for (const auto& record : TheWindowTable().TakeThreadWindows(threadId)) {
      FailPendingAsyncSends(record->handle);
    }
  }
};
thread_local ThreadWindows t_threadWindows;

void Forget(WindowHandle window) {
  {
    WindowTable& registry = TheWindowTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.windows.erase(window);
  }
  FailPendingAsyncSends(window);
}

// The messages a procedure is given: those that the programs' procedures know (messages.h) and
// every one from WM_USER up. The many others the system makes (non-client ones, sizing,
// cursors, ...) are left to it, as the procedures never see them elsewhere; the background is
// erased as WM_PAINT starts.
bool IsProcedureMessage(UINT message) {
  switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_SHOWWINDOW:
    case WM_DRAWITEM:
    case WM_COPYDATA:
    case WM_NCLBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSELEAVE:
      return true;
    default:
      return message >= WM_USER && message != SendCarrierMessage() &&
             message != AsyncCarrierMessage();
  }
}

LRESULT Paint(HWND hwnd, WindowRecord& record) {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(hwnd, &paint);
  if (record.background != NO_BACKGROUND) {
    HBRUSH brush = ::CreateSolidBrush(record.background);
    ::FillRect(dc, &paint.rcPaint, brush);
    ::DeleteObject(brush);
  }
  HDC previous = record.painting;
  record.painting = dc;
  CallWindowProcedure(record.handle, WM_PAINT, 0, 0);
  record.painting = previous;
  ::EndPaint(hwnd, &paint);
  return 0;
}

LParam Forwarded(UINT message, LPARAM lParam, CreateStruct* create, CopyDataStruct* copy) {
  if (message == WM_CREATE) {
    return reinterpret_cast<LParam>(create);
  }
  if (message == WM_COPYDATA) {
    const auto* native = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (native == nullptr) {
      return 0;
    }
    *copy = {static_cast<uint64_t>(native->dwData), static_cast<uint32_t>(native->cbData),
             native->lpData};
    return reinterpret_cast<LParam>(copy);
  }
  return static_cast<LParam>(lParam);
}

LRESULT CALLBACK SharedWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowHandle handle = FromNativeWindow(hwnd);
  if (message == WM_NCCREATE && t_creating) {
    std::shared_ptr<WindowRecord> record = std::move(t_creating);
    record->handle = handle;
    record->hwnd = hwnd;
    WindowTable& registry = TheWindowTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.windows[handle] = std::move(record);
  }
  std::shared_ptr<WindowRecord> record = FindOwnWindowRecord(handle);
  if (!record) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    Forget(handle);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == SendCarrierMessage()) {
    DeliverSend(handle, wParam);
    return 0;
  }
  if (message == AsyncCarrierMessage()) {
    DeliverAsyncSend(handle, wParam);
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      return Paint(hwnd, *record);
    case WM_ERASEBKGND:
      return 1;  // the background is filled as WM_PAINT starts
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE && !record->closeEnabled) {
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (!record->trackingLeave) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        record->trackingLeave = ::TrackMouseEvent(&track) != FALSE;
      }
      break;
    case WM_MOUSELEAVE:
      record->trackingLeave = false;
      break;
    case WM_LBUTTONDOWN:
      // A control keeps the mouse from its press to the release, and takes the focus.
      if ((record->style & WS_CHILD) != 0) {
        ::SetFocus(hwnd);
        ::SetCapture(hwnd);
      }
      break;
    default:
      break;
  }
  if (!IsProcedureMessage(message)) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == WM_DESTROY) {
    if (record->destroyed) {
      return 0;
    }
    record->destroyed = true;
  }
  CreateStruct create{};
  if (message == WM_CREATE && record->creation != nullptr) {
    const WindowCreation& c = *record->creation;
    create = {c.createParam, record->parent, c.style,     c.x,    c.y,
              c.width,       c.height,       c.className, c.title};
  }
  CopyDataStruct copy{};
  const LResult result = CallWindowProcedure(handle, message, static_cast<WParam>(wParam),
                                             Forwarded(message, lParam, &create, &copy))
                             .value_or(0);
  // A window whose WM_CREATE refused it is destroyed, and its procedure told so once, whether or
  // not the system sends WM_DESTROY then.
  if (message == WM_CREATE && result == -1 && !record->destroyed) {
    record->destroyed = true;
    CallWindowProcedure(handle, WM_DESTROY, 0, 0);
  }
  if (message == WM_LBUTTONUP && ::GetCapture() == hwnd) {
    ::ReleaseCapture();
  }
  return static_cast<LRESULT>(result);
}

}  // namespace

// The table holds only this system's records.
std::shared_ptr<WindowRecord> FindWindowRecord(WindowHandle window) {
  return std::static_pointer_cast<WindowRecord>(FindWindowRecordBase(window));
}

std::shared_ptr<WindowRecord> FindOwnWindowRecord(WindowHandle window) {
  return std::static_pointer_cast<WindowRecord>(FindOwnWindowRecordBase(window));
}

UINT SendCarrierMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"ORVYN window send");
  return message;
}

UINT AsyncCarrierMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"ORVYN window send, not waited for");
  return message;
}

// The class's brush: the system's stock brush of a white or black background. The system never
// erases with it (WM_ERASEBKGND is answered above); the background is filled as WM_PAINT starts.
HBRUSH StockBrushOf(ColorRef background) {
  if (background == RGB(255, 255, 255)) {
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  }
  if (background == RGB(0, 0, 0)) {
    return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  }
  return nullptr;
}

// The native class carries the same name, so other processes find our windows by it.
bool RegisterNativeWindowClass(const WindowClass& windowClass) {
  const std::wstring name = WideFromUtf8(windowClass.name);
  WNDCLASSEXW native{};
  native.cbSize = sizeof native;
  native.style = windowClass.style;
  native.lpfnWndProc = SharedWindowProcedure;
  native.hInstance = ModuleInstance();
  native.hIcon = ClassIcon(windowClass.icon, SM_CXICON, SM_CYICON);
  native.hIconSm = ClassIcon(windowClass.icon, SM_CXSMICON, SM_CYSMICON);
  native.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  native.hbrBackground = StockBrushOf(windowClass.background);
  native.lpszClassName = name.c_str();
  if (::RegisterClassExW(&native) != 0) {
    return true;
  }
  // A class unregistered while its windows lived on stays with the system; it is still ours.
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS &&
         ::GetClassInfoExW(ModuleInstance(), name.c_str(), &existing) != FALSE &&
         existing.lpfnWndProc == SharedWindowProcedure;
}

// Refused by the system while windows of the class live; they keep working either way.
void UnregisterNativeWindowClass(const std::string& className) {
  ::UnregisterClassW(WideFromUtf8(className).c_str(), ModuleInstance());
}

}  // namespace detail

using detail::FindOwnWindowRecord;
using detail::WindowRecord;

WindowHandle CreateWindow(const WindowCreation& creation) {
  auto record = std::make_shared<WindowRecord>();
  const bool messageOnly = creation.parent == HWND_MESSAGE;
  std::shared_ptr<detail::WindowRecordBase> parentRecord;
  if (!detail::StartWindowRecord(creation, *record, parentRecord) ||
      (parentRecord && (creation.style & WS_CHILD) == 0)) {
    return NULL_WINDOW;
  }
  // The parent is the calling thread's, which alone sets its native window.
  HWND parent = parentRecord ? static_cast<const WindowRecord&>(*parentRecord).hwnd : nullptr;
  // On-screen windows belong to the thread that opened the display, as where GTK draws them.
  if (!messageOnly && !detail::IsUiThread()) {
    return NULL_WINDOW;
  }
  record->parent = messageOnly ? NULL_WINDOW : creation.parent;
  record->style = creation.style;
  record->onScreen = !messageOnly;
  record->threadId = ::GetCurrentThreadId();
  record->creation = &creation;
  detail::t_threadWindows.used = true;

  DWORD style = creation.style & ~static_cast<DWORD>(WS_VISIBLE);
  RECT outer{creation.x, creation.y, creation.x + creation.width, creation.y + creation.height};
  if (!messageOnly && parent == nullptr) {
    // Children are clipped out of their window's painting, as GTK draws them over it.
    style |= WS_CLIPCHILDREN;
    // Unless the whole window's is asked for, the size is the client area's, where it draws.
    if (!creation.wholeWindowSize)
      ::AdjustWindowRectEx(&outer, style, FALSE, 0);
  }
  if (messageOnly) {
    parent = ToNativeWindow(HWND_MESSAGE);
  }
  detail::t_creating = record;
  HWND hwnd = ::CreateWindowExW(0, WideFromUtf8(creation.className).c_str(),
                                WideFromUtf8(creation.title).c_str(), style, outer.left, outer.top,
                                outer.right - outer.left, outer.bottom - outer.top, parent, nullptr,
                                detail::ModuleInstance(), nullptr);
  detail::t_creating.reset();
  record->creation = nullptr;
  if (hwnd == nullptr) {
    return NULL_WINDOW;
  }
  if (!messageOnly && (creation.style & WS_VISIBLE) != 0) {
    ::ShowWindow(hwnd, SW_SHOW);
  }
  return record->handle;
}

bool DestroyWindow(WindowHandle window) {
  auto record = FindOwnWindowRecord(window);
  return record && ::DestroyWindow(record->hwnd) != FALSE;
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_CREATE:  // lParam is ours, not the system's
    case WM_COPYDATA:
    case WM_PAINT:  // the painting was begun and is ended around the procedure
      return 0;
    case WM_NCLBUTTONDOWN: {
      auto record = FindOwnWindowRecord(window);
      if (!record || wParam != HTCAPTION) {
        return 0;
      }
      // The system drags from the press's place on the screen.
      return static_cast<LResult>(
          ::DefWindowProcW(record->hwnd, WM_NCLBUTTONDOWN, HTCAPTION, ::GetMessagePos()));
    }
    default: {
      auto record = FindOwnWindowRecord(window);
      return record ? static_cast<LResult>(::DefWindowProcW(record->hwnd, message,
                                                            static_cast<WPARAM>(wParam),
                                                            static_cast<LPARAM>(lParam)))
                    : 0;
    }
  }
}

}  // namespace orvyn::platform
