#pragma once
// A push button of the box: a child of the system's BUTTON class. Enter and the arrow keys go to
// its owner with the button's id, other keys to the owner as they are.
#include <string_view>

#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

class MyBtn final : public MyWnd {
 public:
  void Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner);
  void OnKeyDown(UINT key) override;
};

}  // namespace orvyn::installsupport::WinComponent
