/*
 * Draws a program's icon with cairo and hands it to GTK as pixbufs. DrawTileIcon fills the rounded
 * tile, then lets the caller's sign paint over it in white; SetTileWindowIcon does this once for
 * each size and gives the window the whole list.
 */
#include "updater/status/tile_icon.h"

#include <gtk/gtk.h>

#include <cmath>

#include "platform/ui/native_window.h"

namespace orvyn::updater {
namespace {

constexpr int SMALL_ICON = 16;
constexpr int LARGE_ICON = 48;

void RoundedTile(cairo_t* cr, double size) {
  // A small icon keeps its edge on whole pixels; a blurred rim would wash it out.
  const double inset = size >= 32 ? size * 0.04 : 0;
  // At 48 pixels the inset is 1.92, the radius 9.6 and the far edge 46.08; at 16 they are 0, 3.2
  // and 16.
  const double radius = size * 0.2;
  const double far = size - inset;
  cairo_new_sub_path(cr);
  // Cairo joins each arc to the end of the one before, which draws the straight sides.
  cairo_arc(cr, far - radius, inset + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, far - radius, far - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, inset + radius, far - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, inset + radius, inset + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

GdkPixbuf* DrawTileIcon(int size, TileColour colour, const TileSign& sign) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  RoundedTile(cr, size);
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  sign(cr, size);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

void SetTileWindowIcon(platform::WindowHandle window, TileColour colour, const TileSign& sign) {
  GtkWindow* gtkWindow = platform::GetGtkWindow(window);
  if (gtkWindow == nullptr)
    return;
  GList* icons = nullptr;
  for (const int size : {SMALL_ICON, LARGE_ICON}) {
    if (GdkPixbuf* icon = DrawTileIcon(size, colour, sign))
      icons = g_list_append(icons, icon);
  }
  // GTK takes its own references to the icons, so the list and ours are released right after.
  gtk_window_set_icon_list(gtkWindow, icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace orvyn::updater
