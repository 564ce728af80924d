/*
 * Copies a window's client area from its device context into a 32-bit bitmap in memory, then sorts
 * its pixels by brightness and colour. A failure before the copy returns the zeroed result.
 */
#include "testsupport/window_pixels_win.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/dib_section_win.h"

namespace orvyn::testsupport {

WindowPixels LookAtTheWindow(HWND window) {
  WindowPixels seen;
  RECT client{};
  if (!::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
    return seen;
  const int width = client.right;
  const int height = client.bottom;
  void* bits = nullptr;
  const HBITMAP section = platform::CreateTopDownSection(width, height, 32, &bits);
  if (section == nullptr)
    return seen;
  const HDC memory = ::CreateCompatibleDC(nullptr);
  // The old object is kept to be selected back, since a bitmap still selected into a context
  // cannot be deleted.
  const HGDIOBJ previous = ::SelectObject(memory, section);
  const HDC screen = ::GetDC(window);
  ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  ::ReleaseDC(window, screen);
  ::GdiFlush();
  // Direct reads of the bits are valid only after the flush, as GDI may batch its drawing.
  const auto* pixels = static_cast<const uint32_t*>(bits);
  int white = 0;
  for (int i = 0; i < width * height; ++i) {
    const uint32_t red = pixels[i] >> 16 & 0xFF;
    const uint32_t green = pixels[i] >> 8 & 0xFF;
    const uint32_t blue = pixels[i] & 0xFF;
    white += red > 240 && green > 240 && blue > 240;
    seen.darkPixels += red < 80 && green < 80 && blue < 80;
    const uint32_t high = std::max({red, green, blue});
    const uint32_t low = std::min({red, green, blue});
    // The spread between channels tells colour from grey: (200, 120, 60) gives 140 and counts,
    // (100, 100, 100) gives 0. A pixel such as (70, 0, 0) counts as dark too.
    seen.colouredPixels += high - low > 60;
  }
  seen.whiteShare = static_cast<double>(white) / (width * height);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  ::DeleteObject(section);
  return seen;
}

}  // namespace orvyn::testsupport
