#pragma once
// A progress bar: the common controls' own, bound to its object. Its range and position are set
// with the control's messages.
#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

class MyProgress final : public MyWnd {
 public:
  bool Create(int x, int y, int width, int height, MyWnd& owner);
};

}  // namespace orvyn::installsupport::WinComponent
