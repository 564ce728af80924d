/*
 * Lays pictures into a window with cairo and sets the window's icon through GTK.
 */
#include "launcher/skin/skin_drawing.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include "platform/ui/native_window.h"

namespace orvyn::launcher {

void CopyImageInto(platform::PaintContext context, const platform::Image& image,
                   const platform::Region& shape) {
  if (context == nullptr)
    return;
  cairo_save(context);
  for (const platform::Rect& r : shape)
    cairo_rectangle(context, r.left, r.top, r.Width(), r.Height());
  cairo_clip(context);
  // SOURCE replaces the pixels inside the clip, alpha included, where the default operator would
  // blend and let the old contents show through.
  cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
  platform::DrawImage(context, image, 0, 0);
  cairo_restore(context);
}

void SetWindowIcon(platform::WindowHandle window, const platform::Image& icon) {
  GtkWindow* gtkWindow = platform::GetGtkWindow(window);
  if (gtkWindow == nullptr)
    return;
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_surface(icon.Surface(), 0, 0, icon.Width(), icon.Height());
  if (pixbuf == nullptr)
    return;
  // The window takes its own reference to the pixbuf, so the one held here is dropped right after.
  gtk_window_set_icon(gtkWindow, pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace orvyn::launcher
