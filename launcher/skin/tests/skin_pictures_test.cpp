// The embedded skin: sizes, the window's shape from the skin's alpha, the buttons' masks, and
// where the window goes on screens of different sizes.
#include <gtest/gtest.h>

#include "launcher/skin/skin_resources.h"
#include "launcher/skin/skinned_window.h"
#include "platform/ui/image_region.h"

namespace orvyn::launcher {
namespace {

platform::Image Load(int id) {
  auto image = platform::Image::FromResource(SKIN_RESOURCE_TYPE, id);
  EXPECT_TRUE(image.has_value()) << id;
  return image ? std::move(*image) : std::move(*platform::Image::Blank(1, 1));
}

TEST(SkinPictures, TheSkinIsTheWindowsSizeAndOpaqueBelowItsRoundedTop) {
  const platform::Image skin = Load(SKIN_BITMAP);
  ASSERT_EQ(skin.Width(), 1024);
  ASSERT_EQ(skin.Height(), 604);
  const platform::Region shape = platform::RegionFromAlpha(skin);
  // One run per row: the first three rows lose 3, 2 and 1 pixels at each end.
  ASSERT_EQ(shape.size(), 604u);
  const int cut[] = {3, 2, 1, 0, 0};
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(shape[y], (platform::Rect{cut[y], y, 1024 - cut[y], y + 1})) << y;
  EXPECT_EQ(shape.back(), (platform::Rect{0, 603, 1024, 604}));
}

TEST(SkinPictures, EveryButtonIsAWholeTwentyPixelSquare) {
  const int masks[] = {EMBLEM_MASK, MINIMISE_MASK, CLOSE_MASK};
  for (int id : masks) {
    const platform::Region shape = platform::RegionFromMask(Load(id));
    ASSERT_EQ(shape.size(), 20u) << id;
    for (int y = 0; y < 20; ++y)
      EXPECT_EQ(shape[y], (platform::Rect{0, y, 20, y + 1})) << id;
  }
  const int pictures[] = {EMBLEM_NORMAL,  EMBLEM_HOVER, MINIMISE_NORMAL,
                          MINIMISE_HOVER, CLOSE_NORMAL, CLOSE_HOVER};
  for (int id : pictures) {
    const platform::Image picture = Load(id);
    EXPECT_EQ(picture.Width(), 20) << id;
    EXPECT_EQ(picture.Height(), 20) << id;
  }
  // A hover picture that looked like the normal one would show the player nothing.
  const platform::Image close = Load(CLOSE_NORMAL);
  const platform::Image closeHover = Load(CLOSE_HOVER);
  EXPECT_NE(close.Pixel(10, 10), closeHover.Pixel(10, 10));
}

TEST(SkinPictures, TheWindowIsCentredAndMayStartOffScreen) {
  struct Case {
    int screenWidth, screenHeight;
    platform::Rect expected;
  };
  const Case cases[] = {
      {1280, 1024, {128, 210, 1152, 814}},
      {1024, 604, {0, 0, 1024, 604}},
      {800, 600, {-112, -2, 912, 602}},
      {1025, 605, {0, 0, 1024, 604}},  // integer division
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SkinnedWindow::CentredPlacement(c.screenWidth, c.screenHeight, 1024, 604), c.expected)
        << c.screenWidth << "x" << c.screenHeight;
  }
}

}  // namespace
}  // namespace orvyn::launcher
