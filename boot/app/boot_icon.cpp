/*
 * Draws the window icon with cairo and hands it to GTK. DrawBootIcon fills a rounded tile, strokes
 * a white arc over it and fills a triangle as the arrow's head, all measured as fractions of the
 * size, then turns the surface into a pixbuf. SetBootWindowIcon draws both sizes and gives them to
 * the window as one list.
 */
#include "boot/app/boot_icon.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/native_window.h"

namespace orvyn::boot {
namespace {

constexpr int SMALL_ICON = 16;
constexpr int LARGE_ICON = 48;

void RoundedTile(cairo_t* cr, double size) {
  // A small icon keeps its edge on whole pixels; a blurred rim would wash it out.
  const double inset = size >= 32 ? size * 0.04 : 0;
  const double radius = size * 0.2;
  const double far = size - inset;
  cairo_new_sub_path(cr);
  cairo_arc(cr, far - radius, inset + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, far - radius, far - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, inset + radius, far - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, inset + radius, inset + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

GdkPixbuf* DrawBootIcon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double s = size;
  RoundedTile(cr, s);
  cairo_set_source_rgb(cr, 0.09, 0.38, 0.47);
  cairo_fill(cr);

  // Three quarters of a circle, open at the top right, with its head where the line ends.
  const double centre = s / 2;
  const double radius = s * 0.27;
  const double end = -M_PI / 4;
  cairo_set_source_rgb(cr, 1, 1, 1);
  // At 16 pixels the fraction gives 1.76, so the floor of 2 applies; at 48 the line is 5.28 wide.
  cairo_set_line_width(cr, std::max(2.0, s * 0.11));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // The stroke runs from -315 to -60 degrees and stops 15 degrees short of the head's base at -45.
  cairo_arc(cr, centre, centre, radius, -M_PI / 4 + M_PI / 2 - 2 * M_PI, end - M_PI / 12);
  cairo_stroke(cr);
  const double tipX = centre + radius * std::cos(end);
  const double tipY = centre + radius * std::sin(end);
  const double head = s * 0.16;
  // The head points along the circle, clockwise.
  const double along = end + M_PI / 2;
  cairo_move_to(cr, tipX + head * std::cos(along), tipY + head * std::sin(along));
  cairo_line_to(cr, tipX + head * std::cos(end), tipY + head * std::sin(end));
  cairo_line_to(cr, tipX - head * std::cos(end), tipY - head * std::sin(end));
  cairo_close_path(cr);
  cairo_fill(cr);

  cairo_destroy(cr);
  // Pending drawing must reach the surface before its pixels are read. The pixbuf holds its own
  // copy, so the surface can go afterwards.
  cairo_surface_flush(surface);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

void SetBootWindowIcon(platform::WindowHandle window) {
  GtkWindow* gtkWindow = platform::GetGtkWindow(window);
  if (gtkWindow == nullptr)
    return;
  GList* icons = nullptr;
  for (const int size : {SMALL_ICON, LARGE_ICON}) {
    if (GdkPixbuf* icon = DrawBootIcon(size))
      icons = g_list_append(icons, icon);
  }
  gtk_window_set_icon_list(gtkWindow, icons);
  // GTK takes its own references to the icons, so the ones made here are dropped with the list.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace orvyn::boot
