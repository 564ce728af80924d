#pragma once
// Top-down DIB sections: the memory that pictures and back buffers keep their pixels in, 32-bit
// 0xAARRGGBB per pixel with premultiplied colour, rows one after the other. The detail part is
// internal to platform/ui on Windows; the programs' and tests' own drawing makes its sections
// through CreateTopDownSection.
#include "platform/ui/win32_api.h"

#include <cstdint>

#include "platform/ui/window.h"

namespace orvyn::platform {

// A zeroed top-down section of depth bits per pixel, whose memory bits receives; null for sizes
// that are not positive or when the system refuses.
HBITMAP CreateTopDownSection(int width, int height, int depth, void** bits);

}  // namespace orvyn::platform

namespace orvyn::platform::detail {

// A zeroed (transparent) section; null for sizes that are not positive or when the system
// refuses.
HBITMAP CreateDibSection(int width, int height, uint32_t** pixels);

struct DibPixels {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};
// The section's pixels, once the system has finished drawing into it.
DibPixels PixelsOf(HBITMAP section);

// The colour as an opaque pixel.
inline uint32_t OpaquePixel(ColorRef colour) {
  return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace orvyn::platform::detail
