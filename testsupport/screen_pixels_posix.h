#pragma once
// For Linux tests of whole programs: what the screen shows where a status window of 640 x 148 is
// placed (centred), inside a 20-pixel margin left and right, saved as a PNG when
// ORVYN_SCREENSHOT_DIR names a folder. Header-only: the tests that use it link GDK themselves.
#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "testsupport/window_pixels.h"

namespace orvyn::testsupport {

inline WindowPixels LookAtTheStatusWindow(const char* shotName) {
  constexpr int WINDOW_WIDTH = 640;
  constexpr int WINDOW_HEIGHT = 148;
  constexpr int MARGIN = 20;
  GdkWindow* root = gdk_get_default_root_window();
  const int width = gdk_window_get_width(root);
  const int height = gdk_window_get_height(root);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
  WindowPixels seen;
  if (!shot)
    return seen;
  if (const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR"))
    gdk_pixbuf_save(shot, (std::string(folder) + "/" + shotName).c_str(), "png", nullptr, nullptr);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  const int left = (width - WINDOW_WIDTH) / 2;
  const int top = (height - WINDOW_HEIGHT) / 2;
  int white = 0;
  int all = 0;
  for (int y = top; y < top + WINDOW_HEIGHT && y < height; ++y) {
    for (int x = left + MARGIN; x < left + WINDOW_WIDTH - MARGIN && x < width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      ++all;
      white += p[0] > 240 && p[1] > 240 && p[2] > 240;
      seen.darkPixels += p[0] < 80 && p[1] < 80 && p[2] < 80;
      const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      seen.colouredPixels += spread > 60;
    }
  }
  seen.whiteShare = all ? static_cast<double>(white) / all : 0;
  g_object_unref(shot);
  return seen;
}

}  // namespace orvyn::testsupport
