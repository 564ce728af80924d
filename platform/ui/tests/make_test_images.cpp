// Writes the pictures that the tests embed: a skin whose two top corners are cut away as the
// launcher's are (rows 0, 1 and 2 lose 3, 2 and 1 pixels at each end) with a transparent
// window in its middle, and an all-black button mask.
#include <cairo.h>

#include <cstdio>
#include <string>

namespace {

bool WriteSkin(const std::string& path) {
  const int width = 160;
  const int height = 100;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.5);
  cairo_rectangle(cr, 0, 0, width, 28);  // the title strip
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  const int cut[] = {3, 2, 1};
  for (int y = 0; y < 3; ++y) {
    cairo_rectangle(cr, 0, y, cut[y], 1);
    cairo_rectangle(cr, width - cut[y], y, cut[y], 1);
  }
  cairo_rectangle(cr, 60, 50, 40, 30);  // a hole the desktop shows through
  cairo_fill(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool WriteMask(const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 20);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !WriteSkin(argv[1]) || !WriteMask(argv[2])) {
    std::fprintf(stderr, "usage: make_test_images <skin.png> <mask.png>\n");
    return 1;
  }
  return 0;
}
