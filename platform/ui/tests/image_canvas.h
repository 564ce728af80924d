#pragma once
// Drawing into a picture in the tests of this folder, with the platform's own context, so that
// what a call drew can be read back pixel by pixel.
#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/paint_context.h"
#include "platform/ui/window.h"

namespace orvyn::platform::testing {

class ImageCanvas {
 public:
  explicit ImageCanvas(Image& image);
  ~ImageCanvas();
  ImageCanvas(const ImageCanvas&) = delete;
  ImageCanvas& operator=(const ImageCanvas&) = delete;

  PaintContext context() const { return m_context; }
  // Opaque colour over the rectangle.
  void Fill(const Rect& rect, ColorRef colour);

 private:
  Image& m_image;
  PaintContext m_context;
  [[maybe_unused]] void* m_previous = nullptr;  // the bitmap a Windows context held before
};

// An opaque white picture.
inline Image WhiteImage(int width, int height) {
  Image image = *Image::Blank(width, height);
  ImageCanvas(image).Fill({0, 0, width, height}, RGB(255, 255, 255));
  return image;
}

}  // namespace orvyn::platform::testing
