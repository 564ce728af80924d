#pragma once
// Shapes taken from pictures, row by row as runs of pixels: each maximal run of "inside"
// pixels in row y gives the rectangle (first x, y)-(last x + 1, y + 1).
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace orvyn::platform {

// Inside: alpha is not 0 (a skin's window shape).
Region RegionFromAlpha(const Image& image);
// Inside: the pixel is black (a button's mask).
Region RegionFromMask(const Image& image);

}  // namespace orvyn::platform
