/*
 * Draws wrapped lines in a STATIC child window and scrolls them by pixels. Create copies the text
 * and lines, attaches the window so that its messages reach WindowProc, and sets the scroll range.
 * Bar and wheel requests both end in ScrollTo, the one place that changes m_scrollTop; it then
 * invalidates the window, and OnPaint draws the lines shifted up by that amount.
 */
#include "installsupport/boxwindow/my_text_box_win.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/messages.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

void MyTextBox::Create(int x, int y, int width, int height, std::u16string_view text,
                       const WrappedText& lines, bool scrolls, MyWnd& owner) {
  m_owner = &owner;
  m_rect = {x, y, x + width, y + height};
  m_parent = owner.Window();
  m_controlId = NextControlId();
  m_text = text;
  m_lines = lines;
  DWORD style = ui::WS_CHILD | ui::WS_VISIBLE;
  if (scrolls)
    style |= WS_VSCROLL;
  // The text is drawn by hand; as the window's text a screen reader can read it out.
  const std::wstring windowText(m_text.begin(), m_text.end());
  HWND window = ::CreateWindowExW(
      0, L"STATIC", windowText.c_str(), style, x, y, width, height, m_parent,
      reinterpret_cast<HMENU>(static_cast<intptr_t>(m_controlId)), BoxInstance(), nullptr);
  if (window == nullptr)
    return;
  Attach(window);
  if (scrolls) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(m_lines.height - 1, 0);
    info.nPage = static_cast<UINT>(height);
    ::SetScrollInfo(window, SB_VERT, &info, TRUE);
  }
}

LRESULT MyTextBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case ui::WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC context = ::BeginPaint(window, &paint);
      OnPaint(context);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_VSCROLL:
      OnScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) * 3 / WHEEL_DELTA;
      const int lineHeight = m_lines.lines.empty() ? 0 : m_lines.lines.front().height + 1;
      ScrollTo(m_scrollTop + lines * lineHeight);
      return 0;
    }
    default:
      // Not the STATIC control's own procedure: it would draw the window text over the lines.
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

void MyTextBox::OnPaint(HDC context) {
  RECT client{};
  ::GetClientRect(m_window, &client);
  ::FillRect(context, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SetBkMode(context, ui::TRANSPARENT);
  // Only the lines in view are drawn: a long text scrolls at no cost.
  for (const WrappedLine& line : m_lines.lines) {
    // Turns a position in the whole text into one in the window; lines wholly above or below it
    // are skipped.
    const int y = line.y - m_scrollTop;
    if (line.length == 0 || y + line.height < client.top || y > client.bottom)
      continue;
    ::TextOutW(context, 0, y, reinterpret_cast<const wchar_t*>(m_text.data() + line.start),
               static_cast<int>(line.length));
  }
}

void MyTextBox::ScrollTo(int position) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // Without scroll bar data the call fails and the text stays where it is.
  if (!::GetScrollInfo(m_window, SB_VERT, &info))
    return;
  // The last position that still fills the page: with nMax 199 and a page of 80 it is 120, and 120
  // + 80 reaches the end at 200. Text shorter than the page gives 0.
  const int last = std::max(info.nMax - static_cast<int>(info.nPage) + 1, 0);
  position = std::clamp(position, 0, last);
  if (position == m_scrollTop)
    return;
  m_scrollTop = position;
  info.fMask = SIF_POS;
  info.nPos = position;
  ::SetScrollInfo(m_window, SB_VERT, &info, TRUE);
  ::InvalidateRect(m_window, nullptr, TRUE);
}

void MyTextBox::OnScroll(WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!::GetScrollInfo(m_window, SB_VERT, &info))
    return;
  const int line = m_lines.lines.empty() ? 1 : m_lines.lines.front().height + 1;
  const int page = static_cast<int>(info.nPage);
  switch (request) {
    case SB_LINEUP:
      ScrollTo(m_scrollTop - line);
      break;
    case SB_LINEDOWN:
      ScrollTo(m_scrollTop + line);
      break;
    case SB_PAGEUP:
      ScrollTo(m_scrollTop - page);
      break;
    case SB_PAGEDOWN:
      ScrollTo(m_scrollTop + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Taken from the scroll info because the position in the message itself has just 16 bits.
      ScrollTo(info.nTrackPos);
      break;
    case SB_TOP:
      ScrollTo(0);
      break;
    case SB_BOTTOM:
      // Past the last position on purpose: ScrollTo clamps it.
      ScrollTo(info.nMax);
      break;
    default:
      break;
  }
}

}  // namespace orvyn::installsupport::WinComponent
