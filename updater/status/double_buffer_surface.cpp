/*
 * Readies the off-screen buffer for one repaint, reusing it while size and depth stay the same and
 * wiping it on every call.
 */
#include "updater/status/double_buffer_surface.h"

namespace orvyn::updater {

platform::PaintContext DoubleBufferSurface::Begin(platform::PaintContext target, int width,
                                                  int height) {
  if (width <= 0 || height <= 0) {
    width = FALLBACK_WIDTH;
    height = FALLBACK_HEIGHT;
  }
  const int depth = target ? DepthOf(target) : 32;
  if (!m_surface || depth != m_depth || width != m_width || height != m_height) {
    Release();
    // A failed build leaves m_surface null, so the next call tries again.
    if (!Build(target, width, height, depth))
      return nullptr;
    m_width = width;
    m_height = height;
    m_depth = depth;
    ++m_builds;
  }
  Clear(width, height);
  return m_context;
}

}  // namespace orvyn::updater
