/*
 * Backs the test canvas with a cairo image surface, painted white at the start and read straight
 * from its memory.
 */
#include <cairo.h>

#include "updater/status/tests/canvas.h"

namespace orvyn::updater::testing {

Canvas::Canvas(int width, int height, int depth)
    : m_surface(cairo_image_surface_create(depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                           width, height)),
      m_context(cairo_create(m_surface)),
      m_width(width),
      m_height(height),
      m_depth(depth) {
  cairo_set_source_rgb(m_context, 1, 1, 1);
  cairo_paint(m_context);
}

// The context goes before the surface it draws on.
Canvas::~Canvas() {
  cairo_destroy(m_context);
  cairo_surface_destroy(m_surface);
}

uint32_t Canvas::Pixel(int x, int y) const {
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  // Both formats hold a pixel in one native 32-bit word, so masking off the top byte leaves
  // 0xRRGGBB.
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
}

}  // namespace orvyn::updater::testing
