/*
 * Draws a button from bitmaps and turns mouse messages into clicks. OnLButtonDown and WindowProc
 * pass each mouse event to m_state, and React carries out the answer: click callback first, then
 * repaint, then leave tracking. Painting for WM_PAINT and painting on a state change both end in
 * PaintOn, so they look the same. Bitmaps should be set before a creation method that takes its
 * size from the normal one.
 */
#include "installsupport/boxwindow/my_bmp_btn_win.h"

#include <cstdint>

#include "platform/ui/messages.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

MyBmpBtn::MyBmpBtn() : m_state(BmpBtnGroup::Process()) {}

bool MyBmpBtn::RegisterWindowClass() {
  // Win32 accepts a system colour index plus one in place of a brush; the added one keeps index 0
  // apart from a null brush.
  return RegisterBoxClass(BMP_BTN_CLASS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

void MyBmpBtn::SetBitmaps(int normal, int hover, int pressed, int fourth) {
  // Bitmap() uses the look's numeric value as the index, so this order has to match the order of
  // BmpBtnLook.
  const int ids[] = {normal, hover, pressed, fourth};
  for (size_t i = 0; i < m_bitmaps.size(); ++i)
    m_bitmaps[i].Load(ids[i], BoxInstance());
}

void MyBmpBtn::ChangeBitmaps(int normal, int hover, int pressed, int fourth) {
  SetBitmaps(normal, hover, pressed, fourth);
  // Before the window exists this draws nothing; the new bitmaps then appear with the first
  // WM_PAINT.
  PaintButton(m_state.Drawn());
}

bool MyBmpBtn::CreateButton(int x, int y, int width, int height, MyWnd& owner) {
  m_owner = &owner;
  // Stored as edges, not as a size: x 10, y 20, width 80 and height 30 become {10, 20, 90, 50}.
  m_rect = {x, y, x + width, y + height};
  m_parent = owner.Window();
  m_controlId = NextControlId();
  m_style = ui::WS_CHILD | ui::WS_VISIBLE;
  // The class may be there already from another button.
  RegisterWindowClass();
  m_registeredClass = BMP_BTN_CLASS;
  return ::CreateWindowExW(0, BMP_BTN_CLASS, L"", m_style, x, y, width, height, m_parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(m_controlId)),
                           BoxInstance(), this) != nullptr;
}

bool MyBmpBtn::CreateAtBitmapSize(int x, int y, MyWnd& owner) {
  // With no normal bitmap loaded, Width() and Height() are 0 and the button is created with no
  // area.
  const MyBmp& normal = Bitmap(BmpBtnLook::Normal);
  return CreateButton(x, y, normal.Width(), normal.Height(), owner);
}

bool MyBmpBtn::CreateCentered(int centreX, int centreY, MyWnd& owner) {
  const MyBmp& normal = Bitmap(BmpBtnLook::Normal);
  // Halves are rounded down: a bitmap 101 wide centred on x 200 starts at 200 - 50 = 150 and
  // reaches to 251.
  return CreateAtBitmapSize(centreX - normal.Width() / 2, centreY - normal.Height() / 2, owner);
}

void MyBmpBtn::SetClick(ClickCallback callback, void* userData) {
  m_click = callback;
  m_clickData = userData;
}

void MyBmpBtn::FireClick() {
  if (m_click != nullptr)
    m_click(m_clickData);
}

void MyBmpBtn::OnLButtonDown() {
  React(m_state.OnButtonDown());
}

LRESULT MyBmpBtn::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case ui::WM_CREATE:
      // Filled once per window, since React hands the same request to TrackMouseEvent whenever
      // tracking is wanted.
      m_leaveTracking.cbSize = sizeof m_leaveTracking;
      m_leaveTracking.dwFlags = TME_LEAVE;
      m_leaveTracking.hwndTrack = window;
      break;
    case ui::WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC context = ::BeginPaint(window, &paint);
      PaintOn(context, m_state.Drawn());
      ::EndPaint(window, &paint);
      return 0;
    }
    case ui::WM_MOUSEMOVE:
      React(m_state.OnMouseMove());
      return 0;
    case ui::WM_LBUTTONUP:
      React(m_state.OnButtonUp());
      return 0;
    case ui::WM_MOUSELEAVE:
      React(m_state.OnMouseLeave());
      return 0;
    default:
      break;
  }
  return MyWnd::WindowProc(window, message, wParam, lParam);
}

void MyBmpBtn::React(const BmpBtnReaction& reaction) {
  if (reaction.click)
    FireClick();
  // The callback may have ended the button's window.
  if (m_window == nullptr)
    return;
  if (reaction.redraw)
    PaintButton(reaction.look);
  // One request yields at most one WM_MOUSELEAVE, after which Windows drops it, so tracking has to
  // be asked for anew.
  if (reaction.trackLeave)
    ::TrackMouseEvent(&m_leaveTracking);
}

void MyBmpBtn::PaintButton(BmpBtnLook look) {
  if (m_window == nullptr)
    return;
  HDC context = ::GetDC(m_window);
  PaintOn(context, look);
  ::ReleaseDC(m_window, context);
}

void MyBmpBtn::PaintOn(HDC context, BmpBtnLook look) {
  RECT client{};
  ::GetClientRect(m_window, &client);
  // Drawn whole aside and then shown at once, so the button never shows half drawn.
  HDC back = ::CreateCompatibleDC(context);
  // Made compatible with the target context, not with back: a fresh memory context holds a
  // one-pixel monochrome bitmap, and a bitmap modelled on it would lose the colours.
  HBITMAP backBitmap = ::CreateCompatibleBitmap(context, client.right, client.bottom);
  HGDIOBJ backBefore = ::SelectObject(back, backBitmap);
  ::FillRect(back, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  const MyBmp& bitmap = Bitmap(look);
  if (bitmap.Handle() != nullptr) {
    HDC source = ::CreateCompatibleDC(context);
    // A bitmap can be selected into only one context at a time, so the previous object goes back
    // in before the context is deleted, leaving the button's bitmap free for the next paint.
    HGDIOBJ sourceBefore = ::SelectObject(source, bitmap.Handle());
    ::BitBlt(back, 0, 0, bitmap.Width(), bitmap.Height(), source, 0, 0, SRCCOPY);
    ::SelectObject(source, sourceBefore);
    ::DeleteDC(source);
  }
  ::SetBkMode(back, ui::TRANSPARENT);
  ::SetTextColor(back, m_textColour);
  // Without a font of its own the text uses the context's default font, and there is nothing to
  // restore afterwards.
  HGDIOBJ fontBefore = m_font.Handle() != nullptr ? ::SelectObject(back, m_font.Handle()) : nullptr;
  // Centred on one line: the vertical centring acts only on a single line.
  ::DrawTextW(back, reinterpret_cast<const wchar_t*>(m_text.c_str()),
              static_cast<int>(m_text.size()), &client,
              ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
  if (fontBefore != nullptr)
    ::SelectObject(back, fontBefore);
  ::BitBlt(context, 0, 0, client.right, client.bottom, back, 0, 0, SRCCOPY);
  ::SelectObject(back, backBefore);
  ::DeleteObject(backBitmap);
  ::DeleteDC(back);
}

}  // namespace orvyn::installsupport::WinComponent
