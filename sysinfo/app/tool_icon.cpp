/*
 * Paints the icon with cairo on an off-screen surface, with the measures taken as fractions of the
 * size, and returns the pixels as a pixbuf.
 */
#include "sysinfo/app/tool_icon.h"

#include <gtk/gtk.h>

#include <cmath>

namespace orvyn::sysinfo {

GdkPixbuf* DrawToolIcon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  double s = size;
  cairo_arc(cr, s / 2, s / 2, s * 0.46, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.13, 0.42, 0.78);
  // Keeps the circle's path, so the stroke below outlines the same disc.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.06, 0.25, 0.52);
  // At 48 the rim is 2 pixels wide; at 16 it is held at 1 instead of 0.67.
  cairo_set_line_width(cr, std::max(1.0, s / 24));
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, s / 2, s * 0.29, s * 0.07, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_rectangle(cr, s * 0.43, s * 0.42, s * 0.14, s * 0.36);
  cairo_fill(cr);
  cairo_destroy(cr);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

}  // namespace orvyn::sysinfo
