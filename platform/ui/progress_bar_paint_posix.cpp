/*
 * Draws the bar with cairo in layers, each over the last: background, filled share, then frame.
 */
#include <cairo.h>

#include "platform/ui/progress_bar_paint.h"

namespace orvyn::platform::detail {
namespace {

void SetColour(cairo_t* cr, ColorRef colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

}  // namespace

void PaintProgressBar(PaintContext cr, const Rect& client, double filled, ColorRef bar,
                      ColorRef background) {
  SetColour(cr, background);
  cairo_paint(cr);
  SetColour(cr, bar);
  cairo_rectangle(cr, 1, 1, (client.Width() - 2) * filled, client.Height() - 2);
  cairo_fill(cr);
  SetColour(cr, kProgressFrame);
  cairo_set_line_width(cr, 1);
  // A stroke is centred on its path, so the half-pixel inset makes the line cover exactly the
  // outermost pixels instead of blurring across two.
  cairo_rectangle(cr, 0.5, 0.5, client.Width() - 1, client.Height() - 1);
  cairo_stroke(cr);
}

}  // namespace orvyn::platform::detail
