/*
 * Draws the updater's icon as a coloured tile with a glyph on it. The same colour and glyph
 * function go to both tile helpers, so the separate picture and the window's icon match.
 */
#include "updater/app/updater_icon.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "updater/status/tile_icon.h"

namespace orvyn::updater {
namespace {

constexpr TileColour UPDATER_TILE{0.16, 0.42, 0.22};

// An arrow pointing down into an open tray below it.
void ArrowIntoTray(cairo_t* cr, double s) {
  // The width follows the size but never falls below 2: at 16 it would be 1.76 and becomes 2, at
  // 48 it is 5.28.
  const double line = std::max(2.0, s * 0.11);
  const double centre = s / 2;
  cairo_set_line_width(cr, line);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, centre, s * 0.16);
  cairo_line_to(cr, centre, s * 0.48);
  cairo_stroke(cr);
  // The head's base at 0.42 lies above the shaft's end at 0.48, so the two overlap without a gap.
  const double head = s * 0.2;
  cairo_move_to(cr, centre - head, s * 0.42);
  cairo_line_to(cr, centre + head, s * 0.42);
  cairo_line_to(cr, centre, s * 0.64);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_move_to(cr, s * 0.2, s * 0.6);
  cairo_line_to(cr, s * 0.2, s * 0.8);
  cairo_line_to(cr, s * 0.8, s * 0.8);
  cairo_line_to(cr, s * 0.8, s * 0.6);
  cairo_stroke(cr);
}

}  // namespace

GdkPixbuf* DrawUpdaterIcon(int size) {
  return DrawTileIcon(size, UPDATER_TILE, ArrowIntoTray);
}

void SetUpdaterWindowIcon(platform::WindowHandle window) {
  SetTileWindowIcon(window, UPDATER_TILE, ArrowIntoTray);
}

}  // namespace orvyn::updater
