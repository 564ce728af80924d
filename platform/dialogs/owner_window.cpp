#include <gtk/gtk.h>

#include "platform/dialogs/screen_dialogs.h"

namespace orvyn::platform::detail {

// Until the window layer is in: no owner is known, so boxes are centred on the screen.
GtkWindow* OwnerGtkWindow(uint32_t) {
  return nullptr;
}

}  // namespace orvyn::platform::detail
