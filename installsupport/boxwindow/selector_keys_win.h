#pragma once
// The keys of a combo box or a check box: Tab goes to the owner, Enter opens or closes the list.
#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

void SelectorKeyDown(MyWnd& control, UINT key);

}  // namespace orvyn::installsupport::WinComponent
