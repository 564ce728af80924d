#pragma once
// Rectangles as Windows gives them: right and bottom are one past the last pixel.
#include <vector>

namespace orvyn::platform {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// A window or control shape: the union of its rectangles.
using Region = std::vector<Rect>;

}  // namespace orvyn::platform
