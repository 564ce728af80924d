// Paints the launcher's skin at build time: the 1024 x 604 window picture, the three title-strip
// buttons (normal, hover and an all-black mask each) and the program icon. Everything here is
// drawn from code, so the build needs no artwork from anywhere.
//
//   launcher_skin_painter <output folder>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int SKIN_WIDTH = 1024;
constexpr int SKIN_HEIGHT = 604;
constexpr int STRIP_HEIGHT = 28;
constexpr int BUTTON_SIZE = 20;
constexpr int BUTTON_Y = 5;
constexpr int EMBLEM_X = 8;
constexpr int MINIMISE_X = 972;
constexpr int CLOSE_X = 996;
constexpr double PI = 3.14159265358979323846;

struct Colour {
  double r, g, b;
};

constexpr Colour DEEP{0.027, 0.071, 0.118};   // night sea
constexpr Colour TIDE{0.051, 0.204, 0.282};   // deep teal
constexpr Colour FOAM{0.612, 0.894, 0.906};   // pale sea foam
constexpr Colour GOLD{0.855, 0.714, 0.396};   // brass trim
constexpr Colour EMBER{0.878, 0.337, 0.263};  // the close button's hover

void SetColour(cairo_t* cr, const Colour& c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The strip the emblem, the title and the two buttons sit on.
void DrawTitleStrip(cairo_t* cr) {
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, STRIP_HEIGHT);
  cairo_pattern_add_color_stop_rgb(fill, 0.0, 0.090, 0.180, 0.247);
  cairo_pattern_add_color_stop_rgb(fill, 0.55, 0.043, 0.102, 0.153);
  cairo_pattern_add_color_stop_rgb(fill, 1.0, 0.024, 0.063, 0.102);
  cairo_rectangle(cr, 0, 0, SKIN_WIDTH, STRIP_HEIGHT);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  // A faint highlight along the top edge and a brass line under the strip.
  cairo_rectangle(cr, 0, 0, SKIN_WIDTH, 1);
  SetColour(cr, FOAM, 0.18);
  cairo_fill(cr);
  cairo_pattern_t* trim = cairo_pattern_create_linear(0, 0, SKIN_WIDTH, 0);
  cairo_pattern_add_color_stop_rgba(trim, 0.0, GOLD.r, GOLD.g, GOLD.b, 0.15);
  cairo_pattern_add_color_stop_rgba(trim, 0.5, GOLD.r, GOLD.g, GOLD.b, 0.85);
  cairo_pattern_add_color_stop_rgba(trim, 1.0, GOLD.r, GOLD.g, GOLD.b, 0.15);
  cairo_rectangle(cr, 0, STRIP_HEIGHT - 1, SKIN_WIDTH, 1);
  cairo_set_source(cr, trim);
  cairo_fill(cr);
  cairo_pattern_destroy(trim);
}

// One crest of a wave from x0 to x1 around the base line.
void WavePath(cairo_t* cr, double x0, double x1, double base, double height, double period,
              double phase) {
  cairo_move_to(cr, x0, base + height * std::sin(phase));
  for (double x = x0 + 4; x <= x1; x += 4)
    cairo_line_to(cr, x, base + height * std::sin(phase + (x - x0) * 2 * PI / period));
}

void DrawBody(cairo_t* cr) {
  cairo_pattern_t* sea = cairo_pattern_create_linear(0, STRIP_HEIGHT, 0, SKIN_HEIGHT);
  cairo_pattern_add_color_stop_rgb(sea, 0.0, TIDE.r, TIDE.g, TIDE.b);
  cairo_pattern_add_color_stop_rgb(sea, 0.7, 0.031, 0.102, 0.153);
  cairo_pattern_add_color_stop_rgb(sea, 1.0, DEEP.r, DEEP.g, DEEP.b);
  cairo_rectangle(cr, 0, STRIP_HEIGHT, SKIN_WIDTH, SKIN_HEIGHT - STRIP_HEIGHT);
  cairo_set_source(cr, sea);
  cairo_fill(cr);
  cairo_pattern_destroy(sea);

  // A moon low over the horizon, with its glow.
  cairo_pattern_t* glow = cairo_pattern_create_radial(780, 170, 10, 780, 170, 220);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, FOAM.r, FOAM.g, FOAM.b, 0.35);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, FOAM.r, FOAM.g, FOAM.b, 0.0);
  cairo_rectangle(cr, 0, STRIP_HEIGHT, SKIN_WIDTH, SKIN_HEIGHT - STRIP_HEIGHT);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  cairo_arc(cr, 780, 170, 38, 0, 2 * PI);
  cairo_set_source_rgba(cr, 0.93, 0.96, 0.94, 0.9);
  cairo_fill(cr);

  // Swells rolling in, lighter towards the front.
  for (int i = 0; i < 9; ++i) {
    const double base = 300 + i * 34;
    WavePath(cr, 0, SKIN_WIDTH, base, 4 + i * 1.2, 180 + i * 25, i * 0.9);
    cairo_set_line_width(cr, 1.5 + i * 0.25);
    SetColour(cr, FOAM, 0.06 + i * 0.03);
    cairo_stroke(cr);
  }

  // The brass frame around the whole window.
  cairo_rectangle(cr, 0.5, STRIP_HEIGHT - 0.5, SKIN_WIDTH - 1, SKIN_HEIGHT - STRIP_HEIGHT);
  SetColour(cr, GOLD, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// The window's own rounded top: rows 0, 1 and 2 lose 3, 2 and 1 pixels at each end.
void CutTopCorners(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  const int cut[] = {3, 2, 1};
  for (int y = 0; y < 3; ++y) {
    cairo_rectangle(cr, 0, y, cut[y], 1);
    cairo_rectangle(cr, SKIN_WIDTH - cut[y], y, cut[y], 1);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

// The emblem: a brass ring holding a cresting wave, drawn in a box of the given size.
void DrawEmblem(cairo_t* cr, double size, bool lit) {
  const double c = size / 2;
  const double r = size / 2 - size * 0.06;
  cairo_pattern_t* disc = cairo_pattern_create_radial(c * 0.8, c * 0.7, 0, c, c, r);
  cairo_pattern_add_color_stop_rgb(disc, 0.0, lit ? 0.20 : 0.12, lit ? 0.45 : 0.33,
                                   lit ? 0.55 : 0.42);
  cairo_pattern_add_color_stop_rgb(disc, 1.0, DEEP.r, DEEP.g, DEEP.b);
  cairo_arc(cr, c, c, r, 0, 2 * PI);
  cairo_set_source(cr, disc);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(disc);
  SetColour(cr, GOLD, lit ? 1.0 : 0.85);
  cairo_set_line_width(cr, size * 0.08);
  cairo_stroke(cr);
  // The wave: a curl rising from the left and breaking to the right.
  cairo_save(cr);
  cairo_arc(cr, c, c, r * 0.92, 0, 2 * PI);
  cairo_clip(cr);
  cairo_move_to(cr, c - r, c + r * 0.35);
  cairo_curve_to(cr, c - r * 0.45, c + r * 0.30, c - r * 0.20, c - r * 0.70, c + r * 0.35,
                 c - r * 0.45);
  cairo_curve_to(cr, c + r * 0.10, c - r * 0.20, c + r * 0.05, c + r * 0.15, c + r * 0.45,
                 c + r * 0.20);
  cairo_curve_to(cr, c + r * 0.70, c + r * 0.25, c + r * 0.85, c + r * 0.10, c + r, c + r * 0.05);
  cairo_line_to(cr, c + r, c + r);
  cairo_line_to(cr, c - r, c + r);
  cairo_close_path(cr);
  SetColour(cr, FOAM, lit ? 1.0 : 0.85);
  cairo_fill(cr);
  cairo_restore(cr);
}

enum class Glyph { Minimise, Close };

void DrawFrameButton(cairo_t* cr, Glyph glyph, bool hover) {
  const double s = BUTTON_SIZE;
  // A rounded brass-edged tile.
  const double r = 4;
  cairo_new_sub_path(cr);
  cairo_arc(cr, s - r - 1, r + 1, r, -PI / 2, 0);
  cairo_arc(cr, s - r - 1, s - r - 1, r, 0, PI / 2);
  cairo_arc(cr, r + 1, s - r - 1, r, PI / 2, PI);
  cairo_arc(cr, r + 1, r + 1, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
  if (hover) {
    const Colour& fill = glyph == Glyph::Close ? EMBER : Colour{0.161, 0.420, 0.510};
    SetColour(cr, fill, 0.95);
  } else {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
  }
  cairo_fill_preserve(cr);
  SetColour(cr, GOLD, hover ? 0.95 : 0.55);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (hover)
    cairo_set_source_rgb(cr, 1, 1, 1);
  else
    SetColour(cr, FOAM, 0.9);
  if (glyph == Glyph::Minimise) {
    cairo_move_to(cr, 6, 13.5);
    cairo_line_to(cr, 14, 13.5);
  } else {
    cairo_move_to(cr, 6.5, 6.5);
    cairo_line_to(cr, 13.5, 13.5);
    cairo_move_to(cr, 13.5, 6.5);
    cairo_line_to(cr, 6.5, 13.5);
  }
  cairo_stroke(cr);
}

bool Write(cairo_surface_t* surface, const std::string& path) {
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  if (!ok)
    std::fprintf(stderr, "launcher_skin_painter: cannot write %s\n", path.c_str());
  return ok;
}

bool PaintImage(const std::string& path, int width, int height, cairo_format_t format,
                const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool ok = Write(surface, path);
  cairo_surface_destroy(surface);
  return ok;
}

// A button's picture: the strip under it, then its face, so it sits seamlessly on the skin.
bool PaintButton(const std::string& path, int x, const std::function<void(cairo_t*)>& face) {
  return PaintImage(path, BUTTON_SIZE, BUTTON_SIZE, CAIRO_FORMAT_RGB24, [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, -x, -BUTTON_Y);
    DrawTitleStrip(cr);
    cairo_restore(cr);
    face(cr);
  });
}

bool PaintMask(const std::string& path) {
  return PaintImage(path, BUTTON_SIZE, BUTTON_SIZE, CAIRO_FORMAT_RGB24, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launcher_skin_painter <output folder>\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  bool ok =
      PaintImage(out + "skin.png", SKIN_WIDTH, SKIN_HEIGHT, CAIRO_FORMAT_ARGB32, [](cairo_t* cr) {
        DrawBody(cr);
        DrawTitleStrip(cr);
        CutTopCorners(cr);
      });
  ok = ok && PaintMask(out + "button_mask.png");
  ok = ok && PaintButton(out + "emblem.png", EMBLEM_X,
                         [](cairo_t* cr) { DrawEmblem(cr, BUTTON_SIZE, false); });
  ok = ok && PaintButton(out + "emblem_hover.png", EMBLEM_X,
                         [](cairo_t* cr) { DrawEmblem(cr, BUTTON_SIZE, true); });
  ok = ok && PaintButton(out + "minimise.png", MINIMISE_X,
                         [](cairo_t* cr) { DrawFrameButton(cr, Glyph::Minimise, false); });
  ok = ok && PaintButton(out + "minimise_hover.png", MINIMISE_X,
                         [](cairo_t* cr) { DrawFrameButton(cr, Glyph::Minimise, true); });
  ok = ok && PaintButton(out + "close.png", CLOSE_X,
                         [](cairo_t* cr) { DrawFrameButton(cr, Glyph::Close, false); });
  ok = ok && PaintButton(out + "close_hover.png", CLOSE_X,
                         [](cairo_t* cr) { DrawFrameButton(cr, Glyph::Close, true); });
  ok = ok && PaintImage(out + "icon.png", 64, 64, CAIRO_FORMAT_ARGB32,
                        [](cairo_t* cr) { DrawEmblem(cr, 64, true); });
  return ok ? 0 : 1;
}
