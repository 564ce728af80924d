#pragma once
// A drop-down list of the system's COMBOBOX class. Tab goes to its owner, Enter opens or closes
// the list.
#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

class MyComboBox final : public MyWnd {
 public:
  // height takes in the open list.
  bool Create(int x, int y, int width, int height, MyWnd& owner);
  void OnKeyDown(UINT key) override;
};

}  // namespace orvyn::installsupport::WinComponent
