/*
 * Draws into an image's own cairo surface, so a fill changes the image's pixels directly.
 */
#include <cairo.h>

#include "platform/ui/tests/image_canvas.h"

namespace orvyn::platform::testing {

ImageCanvas::ImageCanvas(Image& image) : m_image(image), m_context(cairo_create(image.Surface())) {}

ImageCanvas::~ImageCanvas() {
  cairo_destroy(m_context);
  // Completes pending drawing before the surface's memory is read.
  cairo_surface_flush(m_image.Surface());
}

void ImageCanvas::Fill(const Rect& rect, ColorRef colour) {
  cairo_save(m_context);
  // SOURCE replaces the pixels, alpha included, instead of blending.
  cairo_set_operator(m_context, CAIRO_OPERATOR_SOURCE);
  // The lowest byte is red, then green, then blue.
  cairo_set_source_rgb(m_context, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
  cairo_rectangle(m_context, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(m_context);
  cairo_restore(m_context);
}

}  // namespace orvyn::platform::testing
