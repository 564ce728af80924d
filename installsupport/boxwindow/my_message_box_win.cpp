/*
 * Lays out and runs a modal box whose answers are decided by m_controller. RunModal registers the
 * window class and hands over to RunWindow; on WM_CREATE, OnCreate measures the message, makes the
 * buttons and text, and places the window. Clicks arrive as WM_COMMAND and keys through OnKeyDown
 * or OnChildKeyDown, and both go to the controller. It acts on the box through the private
 * MessageBoxButtons methods below. PostClose starts the end: WM_CLOSE, then WM_DESTROY, which
 * posts the quit message.
 */
#include "installsupport/boxwindow/my_message_box_win.h"

#include <utility>

#include "installsupport/boxwindow/gdi_text_measurer_win.h"
#include "installsupport/boxwindow/message_box_run.h"
#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

MyMessageBox::MyMessageBox(int buttonCount,
                           const std::array<std::u16string, BOX_MAX_BUTTONS>& buttonTexts,
                           int defaultIndex, int iconKind, std::u16string message)
    : m_controller(buttonCount, buttonTexts, defaultIndex),
      m_message(std::move(message)),
      m_iconKind(iconKind) {}

// A null instance makes LoadIconW return the system's shared icons, so the handle is not destroyed
// by this class. Another kind gives null, which leaves the icon out of both the layout and
// OnPaint.
HICON MyMessageBox::LoadKindIcon(int iconKind) {
  switch (iconKind) {
    case ICON_WARNING:
      return ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_WARNING));
    case ICON_ERROR:
      return ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR));
    case ICON_INFORMATION:
      return ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION));
    default:
      return nullptr;
  }
}

bool MyMessageBox::RegisterWindowClass() {
  return RegisterBoxClass(MESSAGE_BOX_CLASS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

void MyMessageBox::RunModal(HWND owner, std::u16string_view title) {
  // The result is not checked: registration also fails when an earlier box has registered the
  // class, and the window can use that one.
  RegisterWindowClass();
  // A caption without a system menu: only the buttons answer the box.
  RunWindow(owner, title, WS_EX_DLGMODALFRAME, ui::WS_CAPTION);
}

void MyMessageBox::OnCreate() {
  // Loaded before the layout, which must know whether to keep room for an icon.
  m_icon = LoadKindIcon(m_iconKind);

  MessageBoxLayoutInput input;
  input.message = m_message;
  input.iconShown = m_icon != nullptr;
  input.buttonCount = m_controller.ButtonCount();
  input.frame = {::GetSystemMetrics(SM_CYEDGE), ::GetSystemMetrics(SM_CYBORDER),
                 ::GetSystemMetrics(SM_CXDLGFRAME), ::GetSystemMetrics(SM_CYCAPTION)};
  input.owner = OwnerRect(m_ownerWindow);
  input.workArea = WorkArea(m_ownerWindow);
  input.scrollBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  MessageBoxLayout layout;
  {
    HDC context = ::GetDC(m_window);
    // The measurer is a temporary that ends with this statement, so it is gone before the context
    // it draws on is released.
    layout = LayOutMessageBox(GdiTextMeasurer(context), input);
    ::ReleaseDC(m_window, context);
  }

  for (int i = 0; i < layout.buttonCount; ++i) {
    const BoxRect& place = layout.buttons[i];
    m_buttons[i].Create(place.x, place.y, place.width, place.height, m_controller.ButtonText(i),
                        *this);
  }
  ::SetWindowPos(m_window, nullptr, layout.window.x, layout.window.y, layout.window.width,
                 layout.window.height, SWP_SHOWWINDOW);
  ::GetWindowRect(m_window, &m_rect);
  m_textBox.Create(layout.text.x, layout.text.y, layout.text.width, layout.text.height, m_message,
                   layout.wrapped, layout.scrolls, *this);
  // Last, because FocusButton does nothing for a button that has no window yet.
  m_controller.FocusDefault(*this);
}

void MyMessageBox::OnPaint(HDC context) {
  if (m_icon != nullptr)
    ::DrawIconEx(context, BOX_ICON_POSITION, BOX_ICON_POSITION, m_icon, BOX_ICON_SIZE,
                 BOX_ICON_SIZE, 0, nullptr, DI_NORMAL);
}

LRESULT MyMessageBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case ui::WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case ui::WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC context = ::BeginPaint(window, &paint);
      OnPaint(context);
      ::EndPaint(window, &paint);
      return 0;
    }
    case ui::WM_ACTIVATE:
      // The button that had the keyboard focus gets it back when the box is active again, as a
      // dialog's would; the default handling would give it to the box, where Enter does nothing.
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Stays -1 when no button had the focus, and the next activation then takes the default
        // handling.
        m_focusBeforeDeactivation = FocusedButton();
      } else if (m_focusBeforeDeactivation >= 0) {
        FocusButton(m_focusBeforeDeactivation);
        return 0;
      }
      return ::DefWindowProcW(window, message, wParam, lParam);
    case ui::WM_COMMAND:
      for (int i = 0; i < m_controller.ButtonCount(); ++i) {
        // LOWORD(wParam) holds the id of the control that sent the command; buttons without a
        // window are passed over.
        if (m_buttons[i].Window() != nullptr && m_buttons[i].ControlId() == LOWORD(wParam))
          PressButton(i);
      }
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

void MyMessageBox::OnKeyDown(UINT key) {
  m_controller.OnKeyDown(TranslateKey(key), *this);
}

void MyMessageBox::OnChildKeyDown(int controlId, UINT key) {
  for (int i = 0; i < m_controller.ButtonCount(); ++i) {
    if (m_buttons[i].ControlId() == controlId) {
      m_controller.OnButtonKeyDown(i, TranslateKey(key), *this);
      return;
    }
  }
}

int MyMessageBox::FocusedButton() const {
  HWND focus = ::GetFocus();
  for (int i = 0; i < m_controller.ButtonCount(); ++i) {
    // The null test matters: with no focus in this thread, a button without a window would
    // otherwise match.
    if (focus != nullptr && m_buttons[i].Window() == focus)
      return i;
  }
  return -1;
}

// A button whose window was not made counts as disabled. The index is not checked, so it must lie
// within m_buttons.
bool MyMessageBox::IsButtonEnabled(int index) const {
  HWND button = m_buttons[index].Window();
  return button != nullptr && ::IsWindowEnabled(button);
}

void MyMessageBox::FocusButton(int index) {
  if (HWND button = m_buttons[index].Window())
    ::SetFocus(button);
}

// Posted, not sent, so the current handler finishes before the window goes. WindowProc has no case
// for WM_CLOSE; the default procedure destroys the window.
void MyMessageBox::PostClose() {
  if (m_window != nullptr)
    ::PostMessageW(m_window, ui::WM_CLOSE, 0, 0);
}

}  // namespace orvyn::installsupport::WinComponent
