/*
 * Fills rectangles of an image by writing its pixels, while a memory device context holds the same
 * bitmap for GDI calls.
 */
#include "platform/ui/win32_api.h"

#include <algorithm>

#include "platform/ui/dib_section_win.h"
#include "platform/ui/tests/image_canvas.h"

namespace orvyn::platform::testing {

ImageCanvas::ImageCanvas(Image& image) : m_image(image), m_context(::CreateCompatibleDC(nullptr)) {
  // The old bitmap is kept because the destructor selects it back before deleting the context.
  m_previous = ::SelectObject(m_context, image.Surface());
}

ImageCanvas::~ImageCanvas() {
  ::GdiFlush();
  ::SelectObject(m_context, static_cast<HGDIOBJ>(m_previous));
  ::DeleteDC(m_context);
}

void ImageCanvas::Fill(const Rect& rect, ColorRef colour) {
  // Straight into the pixels: the system's own fills leave the alpha byte at 0.
  const detail::DibPixels dib = detail::PixelsOf(m_image.Surface());
  // Rows are clipped to the bitmap: a top of -5 starts at row 0.
  for (int y = std::max(0, rect.top); y < std::min(rect.bottom, dib.height); ++y) {
    std::fill(dib.pixels + y * dib.width + std::max(0, rect.left),
              dib.pixels + y * dib.width + std::min(rect.right, dib.width),
              detail::OpaquePixel(colour));
  }
}

}  // namespace orvyn::platform::testing
