/*
 * Scans the whole picture and grows an inclusive box around the pixels that are not white; a
 * single one at (5, 7) gives 5, 7, 5, 7.
 */
#include <algorithm>

#include "updater/status/tests/canvas.h"

namespace orvyn::updater::testing {

Canvas::Ink Canvas::FindInk() const {
  Ink ink;
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      if (Pixel(x, y) != 0xFFFFFF) {
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  }
  return ink;
}

}  // namespace orvyn::updater::testing
