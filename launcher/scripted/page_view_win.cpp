/*
 * Paints a text summary of the scripted page's state in a child window laid over the host's client
 * area. Show rebuilds the text and invalidates the window; the next WM_PAINT reads it back through
 * the object pointer kept in the window's user data. The window class is registered once, on first
 * construction.
 */
#include "platform/ui/win32_api.h"

#include "launcher/scripted/page_view_win.h"

#include <cstdio>

#include "platform/core/wide_text.h"
#include "platform/ui/messages.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::launcher {
namespace {

constexpr const wchar_t* VIEW_CLASS = L"OrvynScriptedPageView";
constexpr COLORREF BACKGROUND = platform::RGB(18, 32, 48);
constexpr COLORREF FOREGROUND = platform::RGB(224, 232, 240);

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == platform::WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    RECT area;
    ::GetClientRect(window, &area);
    HBRUSH background = ::CreateSolidBrush(BACKGROUND);
    ::FillRect(dc, &area, background);
    ::DeleteObject(background);
    const auto* view =
        reinterpret_cast<PageViewWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (view != nullptr) {
      ::SetBkMode(dc, platform::TRANSPARENT);
      ::SetTextColor(dc, FOREGROUND);
      // The device context's former font is kept and selected again before EndPaint; the stock
      // font is shared and is not deleted.
      HGDIOBJ font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
      ::InflateRect(&area, -24, -24);
      ::DrawTextW(dc, reinterpret_cast<const wchar_t*>(view->Text().c_str()),
                  static_cast<int>(view->Text().size()), &area,
                  platform::DT_LEFT | platform::DT_TOP | platform::DT_WORDBREAK);
      ::SelectObject(dc, font);
    }
    ::EndPaint(window, &paint);
    return 0;
  } else if (message == platform::WM_ERASEBKGND) {
    // Nonzero tells Windows the background is dealt with. WM_PAINT fills the whole client area
    // itself, so a separate erase would only add flicker.
    return 1;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void EnsureViewClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ViewProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = VIEW_CLASS;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

PageViewWindow::PageViewWindow(HWND__* hostWindow) {
  EnsureViewClass();
  // A client rectangle starts at 0,0, so its right and bottom serve as width and height; zeroed
  // first, it gives an empty view if the call fails.
  RECT area{};
  ::GetClientRect(hostWindow, &area);
  m_window = ::CreateWindowExW(0, VIEW_CLASS, L"", platform::WS_CHILD | platform::WS_VISIBLE, 0, 0,
                               area.right, area.bottom, hostWindow, nullptr,
                               ::GetModuleHandleW(nullptr), this);
  if (m_window != nullptr)
    ::SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Destroying the host also destroys its children, so the window may already be gone when this
// runs.
PageViewWindow::~PageViewWindow() {
  if (m_window != nullptr && ::IsWindow(m_window))
    ::DestroyWindow(m_window);
}

void PageViewWindow::Show(const PageView& view) {
  char figure[32];
  std::snprintf(figure, sizeof(figure), "%.1f %%", view.figure);
  // Cuts the query off: "a.html?x=1" gives "a.html". Without a question mark, find returns npos
  // and substr keeps the whole address.
  const std::u16string document = view.address.substr(0, view.address.find(u'?'));
  m_text = u"Scripted stand-in for the page control (no HTML engine)\r\n\r\nDocument: " + document +
           u"\r\nView: " + platform::Utf8ToUtf16(view.state) + u"\r\nTitle: " + view.title +
           u"\r\nProgress: " + platform::Utf8ToUtf16(figure) + u"\r\nQuestion: " +
           platform::Utf8ToUtf16(view.question.empty() ? "none" : view.question);
  if (m_window != nullptr)
    ::InvalidateRect(m_window, nullptr, FALSE);
}

}  // namespace orvyn::launcher
