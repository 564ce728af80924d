#pragma once
// A white picture to draw on with the platform's own context, read back pixel by pixel.
#include <cstdint>

#include "platform/ui/paint_context.h"

namespace orvyn::updater::testing {

class Canvas {
 public:
  // 24 bits per pixel without alpha, or 32 with.
  Canvas(int width, int height, int depth = 24);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  platform::PaintContext Context() const { return m_context; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // 0xRRGGBB.
  uint32_t Pixel(int x, int y) const;

  // The box around every pixel that is not white; empty (right < left) when there is none.
  struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  Ink FindInk() const;

 private:
  platform::ImageSurface m_surface = nullptr;
  platform::PaintContext m_context = nullptr;
  void* m_previous = nullptr;
  int m_width;
  int m_height;
  int m_depth;
};

}  // namespace orvyn::updater::testing
