#pragma once
// Where a key pressed on a control goes: the controls handle none of the box's keys themselves but
// pass them to the window that owns them, or open and close their own list.
#include "installsupport/wincomponent/message_box_controller.h"

namespace orvyn::installsupport::WinComponent {

enum class KeyRoute {
  None,           // the control's own handling only
  OwnerKey,       // the owner's OnKeyDown with the key
  OwnerChildKey,  // the owner's OnChildKeyDown with the control's id and the key
  ToggleDropDown  // the list of a combo box opens when closed and closes when open
};

// A push button: Enter and the arrows go up with its id, every other key as it is.
KeyRoute RouteButtonKey(BoxKey key);

// A combo box or a check box: Tab goes to the owner, Enter opens or closes the list.
KeyRoute RouteSelectorKey(BoxKey key);

}  // namespace orvyn::installsupport::WinComponent
