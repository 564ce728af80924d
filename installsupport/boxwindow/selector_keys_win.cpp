#include "installsupport/boxwindow/selector_keys_win.h"

#include "installsupport/wincomponent/control_keys.h"

namespace orvyn::installsupport::WinComponent {

void SelectorKeyDown(MyWnd& control, UINT key) {
  switch (RouteSelectorKey(TranslateKey(key).key)) {
    case KeyRoute::OwnerKey:
      if (control.Owner() != nullptr)
        control.Owner()->OnKeyDown(VK_TAB);
      break;
    case KeyRoute::ToggleDropDown: {
      // Posted: the list opens or closes once the key's own handling is done.
      const bool dropped = ::SendMessageW(control.Window(), CB_GETDROPPEDSTATE, 0, 0) != 0;
      ::PostMessageW(control.Window(), CB_SHOWDROPDOWN, dropped ? FALSE : TRUE, 0);
      break;
    }
    default:
      break;
  }
}

}  // namespace orvyn::installsupport::WinComponent
