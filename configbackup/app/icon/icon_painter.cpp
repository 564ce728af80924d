// Paints the backup tool's icon for the Windows program's resources: a settings sheet on a blue
// tile with a round arrow that goes out of it and back.
// Usage: configbackup_icon_painter <out.png>

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 256;

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Paint(cairo_t* cr) {
  // The tile.
  RoundedRectangle(cr, 8, 8, kSize - 16, kSize - 16, 40);
  cairo_pattern_t* tile = cairo_pattern_create_linear(0, 8, 0, kSize - 8);
  cairo_pattern_add_color_stop_rgb(tile, 0, 0.20, 0.50, 0.86);
  cairo_pattern_add_color_stop_rgb(tile, 1, 0.09, 0.28, 0.58);
  cairo_set_source(cr, tile);
  cairo_fill(cr);
  cairo_pattern_destroy(tile);

  // The settings sheet with its lines.
  RoundedRectangle(cr, 70, 52, 116, 152, 10);
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.99);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.55, 0.62, 0.72);
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 92, 86 + i * 28);
    cairo_line_to(cr, i % 2 == 0 ? 164 : 140, 86 + i * 28);
  }
  cairo_stroke(cr);

  // The round arrow around the sheet's lower corner.
  const double cx = 176, cy = 178, radius = 44;
  cairo_set_source_rgb(cr, 0.25, 0.78, 0.36);
  cairo_set_line_width(cr, 16);
  cairo_arc(cr, cx, cy, radius, -M_PI * 0.15, M_PI * 1.25);
  cairo_stroke(cr);
  const double tipAngle = -M_PI * 0.15;
  const double tx = cx + radius * std::cos(tipAngle), ty = cy + radius * std::sin(tipAngle);
  cairo_move_to(cr, tx - 22, ty - 4);
  cairo_line_to(cr, tx + 20, ty - 10);
  cairo_line_to(cr, tx + 4, ty + 30);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  Paint(cr);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "could not write %s: %s\n", argv[1], cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
