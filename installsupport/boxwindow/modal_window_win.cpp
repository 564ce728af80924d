/*
 * Runs a Win32 window as a blocking dialog. DoModal and RunModal lead to RunWindow, which disables
 * the owner, creates the centred window and pumps the thread's messages; WindowProc answers the
 * window's destruction with a quit message, which ends the pump. The window class lives for one
 * run: RunModal registers it and RunWindow unregisters it, so whoever calls RunWindow must have
 * the class registered first.
 */
#include "installsupport/boxwindow/modal_window_win.h"

#include <string>

#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;
namespace {

constexpr int kModalWidth = 600;
constexpr int kModalHeight = 300;

// A RECT's right and bottom lie just outside it, so plain differences give the size: left 100 and
// right 700 make a width of 600.
BoxRect FromRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

BoxRect ModalWindow::WorkArea(HWND owner) {
  MONITORINFO monitor{};
  // GetMonitorInfoW reads the size to tell which structure it was given, so it must be set before
  // the call.
  monitor.cbSize = sizeof monitor;
  HMONITOR handle = owner != nullptr ? ::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY)
                                     : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (handle == nullptr || !::GetMonitorInfoW(handle, &monitor))
    return {};
  return FromRect(monitor.rcWork);
}

BoxRect ModalWindow::OwnerRect(HWND owner) {
  RECT rect{};
  if (owner == nullptr || !::GetWindowRect(owner, &rect))
    return WorkArea(nullptr);
  return FromRect(rect);
}

void ModalWindow::DoModal(MyWnd* owner, std::u16string_view title) {
  RunModal(owner != nullptr ? owner->Window() : nullptr, title);
}

void ModalWindow::RunModal(HWND owner, std::u16string_view title) {
  RegisterWindowClass();
  RunWindow(owner, title, 0,
            WS_OVERLAPPED | ui::WS_CAPTION | ui::WS_SYSMENU | WS_THICKFRAME | ui::WS_MINIMIZEBOX |
                WS_MAXIMIZEBOX);
}

void ModalWindow::RunWindow(HWND owner, std::u16string_view title, DWORD exStyle, DWORD style) {
  m_ownerWindow = owner;
  if (owner != nullptr)
    ::EnableWindow(owner, FALSE);
  const BoxRect ownerRect = OwnerRect(owner);
  // The view need not end in a zero, which CreateWindowExW expects of a caption; the copy supplies
  // it.
  const std::wstring caption(title.begin(), title.end());
  HWND window = ::CreateWindowExW(exStyle, GetWindowClassName(), caption.c_str(), style,
                                  ownerRect.x + (ownerRect.width - kModalWidth) / 2,
                                  ownerRect.y + (ownerRect.height - kModalHeight) / 2, kModalWidth,
                                  kModalHeight, owner, nullptr, BoxInstance(), this);
  // Without its window there is nothing to wait for: the loop would never end.
  if (window != nullptr) {
    Attach(window);
    ::ShowWindow(window, ui::SW_SHOWNORMAL);
    ::UpdateWindow(window);
    MSG message{};
    // GetMessageW gives 0 for the quit message and -1 for an error; comparing with > 0 ends the
    // loop on both. The null window filter lets the thread's other windows keep working meanwhile.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  ::UnregisterClassW(GetWindowClassName(), BoxInstance());
  if (owner != nullptr) {
    ::EnableWindow(owner, TRUE);
    ::SetActiveWindow(owner);
  }
  m_ownerWindow = nullptr;
}

LRESULT ModalWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ui::WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

bool ModalWindow::RegisterWindowClass() {
  return RegisterBoxClass(GetWindowClassName(), static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
}

}  // namespace orvyn::installsupport::WinComponent
