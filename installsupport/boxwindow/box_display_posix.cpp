/*
 * Opens GTK's display on demand and turns a window that can't serve as an owner into null.
 */
#include "installsupport/boxwindow/box_display.h"

namespace orvyn::installsupport::WinComponent {

bool OpenBoxDisplay() {
  if (gdk_display_get_default() != nullptr)
    return true;
  // Unlike gtk_init, gtk_init_check reports a missing display instead of ending the process.
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

GtkWindow* AsOwnerWindow(GtkWindow* window) {
  if (window == nullptr || gdk_display_get_default() == nullptr || !GTK_IS_WINDOW(window))
    return nullptr;
  return window;
}

}  // namespace orvyn::installsupport::WinComponent
