/*
 * Shows a static text that it paints itself. Create keeps the text in m_text and gives the system
 * control an empty one; WindowProc then draws m_text on each WM_PAINT.
 */
#include "installsupport/boxwindow/my_label_win.h"

#include "platform/ui/messages.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

bool MyLabel::Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner) {
  m_text = text;
  return CreateChildControl(L"STATIC", u"", ui::WS_CHILD | ui::WS_VISIBLE, x, y, width, height,
                            owner);
}

LRESULT MyLabel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != ui::WM_PAINT)
    return ::DefWindowProcW(window, message, wParam, lParam);
  // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
  PAINTSTRUCT paint{};
  HDC context = ::BeginPaint(window, &paint);
  ::SetBkMode(context, ui::TRANSPARENT);
  ::TextOutW(context, 0, 0, reinterpret_cast<const wchar_t*>(m_text.data()),
             static_cast<int>(m_text.size()));
  ::EndPaint(window, &paint);
  return 0;
}

}  // namespace orvyn::installsupport::WinComponent
