/*
 * Turns an image into one-row rectangles by testing its pixels from top to bottom.
 */
#include "platform/ui/image_region.h"

namespace orvyn::platform {
namespace {

// Goes one column past the right edge, where nothing is inside, to close a run that touches it:
// with width 4 and columns 2 and 3 inside, x = 4 adds {2, y, 4, y + 1}.
template <typename Inside>
Region Runs(const Image& image, Inside inside) {
  Region region;
  for (int y = 0; y < image.Height(); ++y) {
    int start = -1;
    for (int x = 0; x <= image.Width(); ++x) {
      const bool in = x < image.Width() && inside(image.Pixel(x, y));
      if (in && start < 0) {
        start = x;
      } else if (!in && start >= 0) {
        region.push_back({start, y, x, y + 1});
        start = -1;
      }
    }
  }
  return region;
}

}  // namespace

Region RegionFromAlpha(const Image& image) {
  return Runs(image, [](uint32_t pixel) { return (pixel >> 24) != 0; });
}

Region RegionFromMask(const Image& image) {
  return Runs(image, [](uint32_t pixel) { return (pixel & 0x00FFFFFFu) == 0; });
}

}  // namespace orvyn::platform
