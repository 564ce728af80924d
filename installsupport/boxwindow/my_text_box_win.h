#pragma once
// The box's message: a child of the system's STATIC class that draws the word-wrapped lines where
// the layout measured them, and scrolls them when they are taller than the box may be.
#include <string>
#include <string_view>

#include "installsupport/boxwindow/my_wnd_win.h"
#include "installsupport/wincomponent/wrapped_text.h"

namespace orvyn::installsupport::WinComponent {

class MyTextBox final : public MyWnd {
 public:
  // The text takes width x height of the owner at (x, y); `scrolls` gives it a vertical scroll
  // bar over the lines.
  void Create(int x, int y, int width, int height, std::u16string_view text,
              const WrappedText& lines, bool scrolls, MyWnd& owner);

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(HDC context) override;

  const std::u16string& Text() const { return m_text; }

 private:
  void ScrollTo(int position);
  void OnScroll(WORD request);

  std::u16string m_text;
  WrappedText m_lines;
  int m_scrollTop = 0;
};

}  // namespace orvyn::installsupport::WinComponent
