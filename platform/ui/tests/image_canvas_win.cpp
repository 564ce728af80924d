#include "platform/ui/win32_api.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/tests/image_canvas.h"

namespace orvyn::platform::testing {

ImageCanvas::ImageCanvas(Image& image) : m_image(image), m_context(::CreateCompatibleDC(nullptr)) {
  m_previous = ::SelectObject(m_context, image.Surface());
}

ImageCanvas::~ImageCanvas() {
  ::GdiFlush();
  ::SelectObject(m_context, static_cast<HGDIOBJ>(m_previous));
  ::DeleteDC(m_context);
}

void ImageCanvas::Fill(const Rect& rect, ColorRef colour) {
  // Written straight into the pixels: the system's own fills leave the alpha byte at 0.
  ::GdiFlush();
  DIBSECTION section{};
  ::GetObjectW(m_image.Surface(), sizeof section, &section);
  const uint32_t pixel =
      0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  auto* bits = static_cast<unsigned char*>(section.dsBm.bmBits);
  for (int y = std::max(0, rect.top); y < std::min(rect.bottom, m_image.Height()); ++y) {
    for (int x = std::max(0, rect.left); x < std::min(rect.right, m_image.Width()); ++x) {
      std::memcpy(bits + y * section.dsBm.bmWidthBytes + x * 4, &pixel, sizeof pixel);
    }
  }
}

}  // namespace orvyn::platform::testing
