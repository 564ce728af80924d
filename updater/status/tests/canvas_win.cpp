/*
 * Backs the test canvas with a top-down bitmap section selected into a memory context and filled
 * with white. Pixels are read from the section's own memory after GDI's pending drawing is
 * flushed.
 */
#include "platform/ui/win32_api.h"

#include <cstring>

#include "platform/ui/dib_section_win.h"

#include "updater/status/tests/canvas.h"

namespace orvyn::updater::testing {

Canvas::Canvas(int width, int height, int depth)
    : m_width(width), m_height(height), m_depth(depth) {
  void* bits = nullptr;
  m_surface = platform::CreateTopDownSection(width, height, depth, &bits);
  m_context = ::CreateCompatibleDC(nullptr);
  m_previous = ::SelectObject(m_context, m_surface);
  RECT whole{0, 0, width, height};
  ::FillRect(m_context, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

// The earlier bitmap is selected back first, because a bitmap still selected into a context cannot
// be deleted.
Canvas::~Canvas() {
  ::SelectObject(m_context, static_cast<HGDIOBJ>(m_previous));
  ::DeleteDC(m_context);
  ::DeleteObject(m_surface);
}

uint32_t Canvas::Pixel(int x, int y) const {
  ::GdiFlush();
  DIBSECTION section{};
  ::GetObject(m_surface, sizeof(section), &section);
  const int bytes = m_depth / 8;
  // Rows are padded to whole 32-bit words; each pixel is blue, green, red (and alpha).
  const int stride = (m_width * bytes + 3) & ~3;
  // At 24 bits a row 5 pixels wide takes 15 bytes, padded to 16, so row 2 starts at byte 32.
  const auto* pixel =
      static_cast<const unsigned char*>(section.dsBm.bmBits) + y * stride + x * bytes;
  return (static_cast<uint32_t>(pixel[2]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) |
         pixel[0];
}

}  // namespace orvyn::updater::testing
