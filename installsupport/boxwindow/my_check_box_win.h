#pragma once
// A check box of the system's BUTTON class that checks and clears itself when clicked. Tab goes to
// its owner; Enter is handled as a combo box's, which a check box has no list for.
#include <string_view>

#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

class MyCheckBox final : public MyWnd {
 public:
  bool Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner);
  void OnKeyDown(UINT key) override;
};

}  // namespace orvyn::installsupport::WinComponent
