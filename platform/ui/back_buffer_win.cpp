/*
 * Keeps a 32-bit DIB section selected into a memory context and copies it to the window with
 * BitBlt. Section and context are made together when the size changes and reused otherwise, so
 * drawing state set in the context lasts from one Prepare to the next.
 */
#include "platform/ui/win32_api.h"

#include <algorithm>

#include "platform/ui/back_buffer.h"
#include "platform/ui/dib_section_win.h"

namespace orvyn::platform {

BackBuffer::~BackBuffer() {
  Release();
}

void BackBuffer::Release() {
  if (m_context != nullptr) {
    ::DeleteDC(m_context);  // the section is no longer selected into a context that is gone
    m_context = nullptr;
  }
  if (m_surface != nullptr) {
    ::DeleteObject(m_surface);
    m_surface = nullptr;
  }
}

PaintContext BackBuffer::Prepare(int width, int height, ColorRef fill) {
  if (width <= 0 || height <= 0) {
    return nullptr;
  }
  if (m_surface == nullptr || width != m_width || height != m_height) {
    Release();
    uint32_t* pixels = nullptr;
    m_surface = detail::CreateDibSection(width, height, &pixels);
    // The surface is null now, so the next Prepare tries again even if the size matches the stored
    // one.
    if (m_surface == nullptr) {
      return nullptr;
    }
    m_context = ::CreateCompatibleDC(nullptr);
    ::SelectObject(m_context, m_surface);
    m_width = width;
    m_height = height;
    ++m_builds;
  }
  if (fill != NO_BACKGROUND) {
    // Straight into the pixels: the system's own fills leave the alpha byte at 0.
    const detail::DibPixels dib = detail::PixelsOf(m_surface);
    // The rows have no padding at 32 bits per pixel, so one run of width * height pixels covers
    // the surface.
    std::fill(dib.pixels, dib.pixels + static_cast<size_t>(dib.width) * dib.height,
              detail::OpaquePixel(fill));
  }
  return m_context;
}

void BackBuffer::Present(PaintContext target) const {
  if (m_surface == nullptr || target == nullptr) {
    return;
  }
  ::GdiFlush();
  ::BitBlt(target, 0, 0, m_width, m_height, m_context, 0, 0, SRCCOPY);
}

}  // namespace orvyn::platform
