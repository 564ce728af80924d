#include "boot/app/boot_icon.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "updater/status/tile_icon.h"

namespace orvyn::boot {
namespace {

constexpr updater::TileColour BOOT_TILE{0.09, 0.38, 0.47};

// Three quarters of a circle, open at the top right, with its head where the line ends.
void CirclingArrow(cairo_t* cr, double s) {
  const double centre = s / 2;
  const double radius = s * 0.27;
  const double end = -M_PI / 4;
  cairo_set_line_width(cr, std::max(2.0, s * 0.11));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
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
}

}  // namespace

GdkPixbuf* DrawBootIcon(int size) {
  return updater::DrawTileIcon(size, BOOT_TILE, CirclingArrow);
}

void SetBootWindowIcon(platform::WindowHandle window) {
  updater::SetTileWindowIcon(window, BOOT_TILE, CirclingArrow);
}

}  // namespace orvyn::boot
