// Laying a picture into a window's pixels inside a shape, with the system's own drawing context.
#include <gtest/gtest.h>

#include "launcher/skin/skin_drawing.h"
#include "platform/ui/tests/image_canvas.h"

namespace orvyn::launcher {
namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t RED = 0xFFFF0000u;

TEST(SkinDrawing, ThePictureReplacesThePixelsInsideTheShapeAndNothingOutside) {
  // A picture whose left column is red and whose other pixels are fully transparent.
  platform::Image picture = *platform::Image::Blank(4, 4);
  platform::testing::ImageCanvas(picture).Fill({0, 0, 1, 4}, platform::RGB(255, 0, 0));

  struct Case {
    const char* name;
    platform::Region shape;
  };
  const Case cases[] = {
      {"the top half", {{0, 0, 4, 2}}},
      {"two separate rectangles", {{0, 0, 2, 1}, {2, 3, 4, 4}}},
      {"the whole picture", {{0, 0, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Image window = platform::testing::WhiteImage(4, 4);
    {
      platform::testing::ImageCanvas canvas(window);
      CopyImageInto(canvas.context(), picture, c.shape);
    }
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        bool inside = false;
        for (const platform::Rect& r : c.shape)
          inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        // Inside, even the picture's transparent pixels replace what was there.
        const uint32_t expected = !inside ? WHITE : x == 0 ? RED : 0u;
        EXPECT_EQ(window.Pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace orvyn::launcher
