#include "platform/ui/dib_section_win.h"

#include <cstdlib>
#include <cstring>

namespace orvyn::platform::detail {

HBITMAP CreateDibSection(int width, int height, uint32_t** pixels) {
  if (width <= 0 || height <= 0) {
    return nullptr;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the rows are read
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    if (section != nullptr) {
      ::DeleteObject(section);
    }
    return nullptr;
  }
  std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  *pixels = static_cast<uint32_t*>(bits);
  return section;
}

DibPixels PixelsOf(HBITMAP section) {
  ::GdiFlush();
  DIBSECTION dib{};
  if (section == nullptr || ::GetObjectW(section, sizeof dib, &dib) != sizeof dib) {
    return {};
  }
  return {static_cast<uint32_t*>(dib.dsBm.bmBits), dib.dsBm.bmWidth, std::abs(dib.dsBm.bmHeight)};
}

}  // namespace orvyn::platform::detail
