/*
 * Maps a key to a route with stateless switches; the caller carries the route out.
 */
#include "installsupport/wincomponent/control_keys.h"

namespace orvyn::installsupport::WinComponent {

KeyRoute RouteButtonKey(BoxKey key) {
  switch (key) {
    case BoxKey::Return:
    case BoxKey::Left:
    case BoxKey::Up:
    case BoxKey::Right:
    case BoxKey::Down:
      return KeyRoute::OwnerChildKey;
    // Tab and Other end here.
    default:
      return KeyRoute::OwnerKey;
  }
}

KeyRoute RouteSelectorKey(BoxKey key) {
  switch (key) {
    case BoxKey::Tab:
      return KeyRoute::OwnerKey;
    case BoxKey::Return:
      return KeyRoute::ToggleDropDown;
    // The arrows stay with the control, which may need them for its own list.
    default:
      return KeyRoute::None;
  }
}

}  // namespace orvyn::installsupport::WinComponent
