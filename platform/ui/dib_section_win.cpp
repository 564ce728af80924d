/*
 * Creates zeroed top-down DIB sections and finds the pixel memory of existing ones. The 32-bit
 * variant goes through the general one, and the memory belongs to the section: it goes when the
 * bitmap is deleted.
 */
#include "platform/ui/dib_section_win.h"

#include <cstdlib>
#include <cstring>

namespace orvyn::platform {

HBITMAP CreateTopDownSection(int width, int height, int depth, void** bits) {
  if (width <= 0 || height <= 0)
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the rows are read
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(depth);
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  if (section == nullptr || memory == nullptr) {
    if (section != nullptr)
      ::DeleteObject(section);
    return nullptr;
  }
  // Each row is padded to whole 32-bit words.
  const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(depth) + 31) / 32 * 4;
  // A row of 3 pixels at 8 bits takes (24 + 31) / 32 * 4 = 4 bytes, not 3.
  std::memset(memory, 0, rowBytes * static_cast<size_t>(height));
  *bits = memory;
  return section;
}

}  // namespace orvyn::platform

namespace orvyn::platform::detail {

HBITMAP CreateDibSection(int width, int height, uint32_t** pixels) {
  void* bits = nullptr;
  HBITMAP section = CreateTopDownSection(width, height, 32, &bits);
  // On failure the caller's pointer is left untouched.
  if (section != nullptr)
    *pixels = static_cast<uint32_t*>(bits);
  return section;
}

DibPixels PixelsOf(HBITMAP section) {
  ::GdiFlush();
  DIBSECTION dib{};
  // GetObjectW fills a whole DIBSECTION only for a section; an ordinary bitmap gives a smaller
  // size and so an empty result.
  if (section == nullptr || ::GetObjectW(section, sizeof dib, &dib) != sizeof dib) {
    return {};
  }
  return {static_cast<uint32_t*>(dib.dsBm.bmBits), dib.dsBm.bmWidth, std::abs(dib.dsBm.bmHeight)};
}

}  // namespace orvyn::platform::detail
