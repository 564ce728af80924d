#pragma once
// A top-level window run modally over its owner with a message loop of its own: the owner is
// disabled while it shows, and RunModal returns once the window is gone.
#include <string_view>

#include "installsupport/boxwindow/my_wnd_win.h"
#include "installsupport/wincomponent/message_box_layout.h"

namespace orvyn::installsupport::WinComponent {

class ModalWindow : public MyWnd {
 public:
  // RunModal over the owner object's window (none when owner is null).
  virtual void DoModal(MyWnd* owner, std::u16string_view title);
  // The owner may be null.
  virtual void RunModal(HWND owner, std::u16string_view title);

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool RegisterWindowClass() override;
  const wchar_t* GetWindowClassName() const override { return L"MODAL_TEST"; }

  // The owner's window rectangle in screen coordinates; without an owner, the work area.
  static BoxRect OwnerRect(HWND owner);
  // The work area of the screen the owner is on (the main screen without an owner).
  static BoxRect WorkArea(HWND owner);

 protected:
  // Creates the window of this object's class centred on the owner, runs the loop until the
  // window is gone, then gives the owner back its input and activation.
  void RunWindow(HWND owner, std::u16string_view title, DWORD exStyle, DWORD style);

  HWND m_ownerWindow = nullptr;
};

}  // namespace orvyn::installsupport::WinComponent
