#pragma once
// A line of text drawn at the top left of its window over what lies behind it.
#include <string>
#include <string_view>

#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

class MyLabel final : public MyWnd {
 public:
  // A child of the system's STATIC class in the owner's window; the text is drawn by hand.
  bool Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner);

  // Paints the text and passes every other message to the default procedure, not to the STATIC
  // control's own, which would draw its window text.
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  const std::u16string& Text() const { return m_text; }

 private:
  std::u16string m_text;
};

}  // namespace orvyn::installsupport::WinComponent
