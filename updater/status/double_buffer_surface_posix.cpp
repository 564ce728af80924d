/*
 * The cairo half of the buffer: it makes, clears, copies and frees the surface and the context
 * drawing into it. Both pointers are set by Build and dropped together by Release, and Clear needs
 * a successful Build before it.
 */
#include "updater/status/double_buffer_surface.h"

#include <cairo.h>

namespace orvyn::updater {

DoubleBufferSurface::~DoubleBufferSurface() {
  Release();
}

void DoubleBufferSurface::Release() {
  if (m_context)
    cairo_destroy(m_context);
  if (m_surface)
    cairo_surface_destroy(m_surface);
  // Nulling both lets Release run again, as the destructor does.
  m_context = nullptr;
  m_surface = nullptr;
}

int DoubleBufferSurface::DepthOf(platform::PaintContext target) {
  cairo_surface_t* surface = cairo_get_target(target);
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    switch (cairo_image_surface_get_format(surface)) {
      case CAIRO_FORMAT_RGB16_565:
        return 16;
      case CAIRO_FORMAT_RGB24:
        return 24;
      case CAIRO_FORMAT_A8:
        return 8;
      case CAIRO_FORMAT_A1:
        return 1;
      default:
        return 32;
    }
  }
  return cairo_surface_get_content(surface) == CAIRO_CONTENT_COLOR ? 24 : 32;
}

bool DoubleBufferSurface::Build(platform::PaintContext target, int width, int height, int) {
  m_surface = target ? cairo_surface_create_similar(cairo_get_target(target), CAIRO_CONTENT_COLOR,
                                                    width, height)
                     : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Cairo reports failure through the status, not a null pointer, so the error surface still has
  // to be released.
  if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
    Release();
    return false;
  }
  m_context = cairo_create(m_surface);
  return true;
}

void DoubleBufferSurface::Clear(int width, int height) {
  cairo_set_source_rgb(m_context, 1, 1, 1);
  cairo_paint(m_context);
  cairo_set_source_rgb(m_context, 0, 0, 0);
  cairo_set_line_width(m_context, 1);
  // A one-pixel line is centred on its path, so 0.5 fills exactly pixel 0; at width 640 the right
  // edge runs at 639.5 and fills pixel 639.
  cairo_rectangle(m_context, 0.5, 0.5, width - 1, height - 1);
  cairo_stroke(m_context);
}

void DoubleBufferSurface::CopyTo(platform::PaintContext target) const {
  if (!target || !m_surface)
    return;
  // Keeps the operator and source set here from leaking into the caller's later drawing.
  cairo_save(target);
  cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(target, m_surface, 0, 0);
  cairo_rectangle(target, 0, 0, m_width, m_height);
  cairo_fill(target);
  cairo_restore(target);
}

}  // namespace orvyn::updater
