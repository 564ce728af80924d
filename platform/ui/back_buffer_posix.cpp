/*
 * Keeps a cairo image surface between paints and copies it to the window's context in one step.
 * Prepare rebuilds the surface only for a new size but makes a fresh context each time, so no clip
 * or transform carries over from the last paint.
 */
#include "platform/ui/back_buffer.h"

#include <cairo.h>

namespace orvyn::platform {

BackBuffer::~BackBuffer() {
  Release();
}

void BackBuffer::Release() {
  if (m_context != nullptr) {
    cairo_destroy(m_context);
    m_context = nullptr;
  }
  if (m_surface != nullptr) {
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
  }
}

cairo_t* BackBuffer::Prepare(int width, int height, ColorRef fill) {
  if (width <= 0 || height <= 0) {
    return nullptr;
  }
  if (m_surface == nullptr || width != m_width || height != m_height) {
    Release();
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_width = width;
    m_height = height;
    ++m_builds;
  }
  if (m_context != nullptr) {
    cairo_destroy(m_context);
  }
  m_context = cairo_create(m_surface);
  if (fill != NO_BACKGROUND) {
    // The lowest byte is red: 0x0000FF gives (1.0, 0, 0).
    cairo_set_source_rgb(m_context, (fill & 0xFF) / 255.0, ((fill >> 8) & 0xFF) / 255.0,
                         ((fill >> 16) & 0xFF) / 255.0);
    cairo_paint(m_context);
  }
  return m_context;
}

void BackBuffer::Present(cairo_t* target) const {
  if (m_surface == nullptr || target == nullptr) {
    return;
  }
  cairo_surface_flush(m_surface);
  cairo_save(target);
  // SOURCE replaces the target's pixels, alpha included, where the default operator would blend
  // over them.
  cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(target, m_surface, 0, 0);
  cairo_rectangle(target, 0, 0, m_width, m_height);
  cairo_fill(target);
  cairo_restore(target);
}

}  // namespace orvyn::platform
