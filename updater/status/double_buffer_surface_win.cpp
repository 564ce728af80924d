#include "platform/ui/win32_api.h"

#include "updater/status/double_buffer_surface.h"

#include "platform/ui/dib_section_win.h"

namespace orvyn::updater {

DoubleBufferSurface::~DoubleBufferSurface() {
  Release();
}

void DoubleBufferSurface::Release() {
  if (m_context)
    ::DeleteDC(m_context);  // the bitmap is no longer selected into a context that is gone
  if (m_surface)
    ::DeleteObject(m_surface);
  m_context = nullptr;
  m_surface = nullptr;
}

int DoubleBufferSurface::DepthOf(platform::PaintContext target) {
  // A memory context reports the screen's depth; what it draws on is its bitmap.
  if (::GetObjectType(target) == OBJ_MEMDC) {
    BITMAP bitmap{};
    if (::GetObject(::GetCurrentObject(target, OBJ_BITMAP), sizeof(bitmap), &bitmap) != 0)
      return bitmap.bmBitsPixel;
  }
  return ::GetDeviceCaps(target, BITSPIXEL) * ::GetDeviceCaps(target, PLANES);
}

platform::PaintContext DoubleBufferSurface::Begin(platform::PaintContext target, int width,
                                                  int height) {
  if (width <= 0 || height <= 0) {
    width = FALLBACK_WIDTH;
    height = FALLBACK_HEIGHT;
  }
  const int depth = target ? DepthOf(target) : 32;
  if (!m_surface || depth != m_depth || width != m_width || height != m_height) {
    Release();
    // A buffer with no target to match is a section of the depth asked for.
    void* bits = nullptr;
    m_surface = target ? ::CreateCompatibleBitmap(target, width, height)
                       : platform::CreateTopDownSection(width, height, depth, &bits);
    if (!m_surface)
      return nullptr;
    m_context = ::CreateCompatibleDC(target);
    if (!m_context) {
      Release();
      return nullptr;
    }
    ::SelectObject(m_context, m_surface);
    m_width = width;
    m_height = height;
    m_depth = depth;
    ++m_builds;
  }
  // A white surface inside a one-pixel black outline.
  RECT whole{0, 0, width, height};
  ::FillRect(m_context, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::FrameRect(m_context, &whole, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  return m_context;
}

void DoubleBufferSurface::CopyTo(platform::PaintContext target) const {
  if (!target || !m_surface)
    return;
  ::GdiFlush();
  ::BitBlt(target, 0, 0, m_width, m_height, m_context, 0, 0, SRCCOPY);
}

}  // namespace orvyn::updater
