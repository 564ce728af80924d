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

bool DoubleBufferSurface::Build(platform::PaintContext target, int width, int height, int depth) {
  // A buffer with no target to match is a section of the depth asked for.
  void* bits = nullptr;
  m_surface = target ? ::CreateCompatibleBitmap(target, width, height)
                     : platform::CreateTopDownSection(width, height, depth, &bits);
  if (!m_surface)
    return false;
  m_context = ::CreateCompatibleDC(target);
  if (!m_context) {
    Release();
    return false;
  }
  ::SelectObject(m_context, m_surface);
  return true;
}

void DoubleBufferSurface::Clear(int width, int height) {
  RECT whole{0, 0, width, height};
  ::FillRect(m_context, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::FrameRect(m_context, &whole, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

void DoubleBufferSurface::CopyTo(platform::PaintContext target) const {
  if (!target || !m_surface)
    return;
  ::GdiFlush();
  ::BitBlt(target, 0, 0, m_width, m_height, m_context, 0, 0, SRCCOPY);
}

}  // namespace orvyn::updater
