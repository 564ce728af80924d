/*
 * Reads the pixel size of the icon set on the GTK window behind a handle.
 */
#include <gtk/gtk.h>

#include "launcher/skin/tests/window_icon.h"
#include "platform/ui/native_window.h"

namespace orvyn::launcher::testing {

IconSize WindowIconSize(platform::WindowHandle window) {
  GtkWindow* gtkWindow = platform::GetGtkWindow(window);
  // GTK keeps ownership of the returned pixbuf, so it is not unreferenced here.
  GdkPixbuf* icon = gtkWindow != nullptr ? gtk_window_get_icon(gtkWindow) : nullptr;
  if (icon == nullptr)
    return {};
  return {gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon)};
}

}  // namespace orvyn::launcher::testing
