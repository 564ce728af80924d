/*
 * Finds the GTK window of a dialog's owner, or null without a lookup when the request names no
 * owner.
 */
#include "platform/dialogs/screen_gtk.h"
#include "platform/ui/native_window.h"

namespace orvyn::platform::detail {

GtkWindow* OwnerGtkWindow(WindowHandle owner) {
  return owner != NULL_WINDOW ? GetGtkWindow(owner) : nullptr;
}

}  // namespace orvyn::platform::detail
