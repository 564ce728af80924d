/*
 * Checks image decoding, window shapes, the back buffer, text drawing and UTF-16 conversion
 * without opening a window: the drawing goes into in-memory images whose pixels are then read
 * back. Text is drawn on white and mostly judged by the box its ink fills, so the tests do not
 * depend on exact glyph shapes. The embedded skin, PNG 141, serves as an image of known size, cut
 * corners and hole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/resources/embedded_resources.h"
#include "platform/ui/back_buffer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_region.h"
#include "platform/ui/tests/image_canvas.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::platform {
namespace {

using testing::ImageCanvas;
using testing::WhiteImage;

// The rectangle holding every pixel that is not white, or an empty one.
Rect InkBounds(const Image& image) {
  // The box starts inside out, so the first ink pixel sets all four sides. Right and bottom lie
  // one past the last ink, so right stays 0 only when none was found. A single pixel at (5, 7)
  // gives {5, 7, 6, 8}.
  Rect bounds{image.Width(), image.Height(), 0, 0};
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if ((image.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x + 1),
                  std::max(bounds.bottom, y + 1)};
      }
    }
  }
  return bounds.right == 0 ? Rect{} : bounds;
}

TEST(Image, EmbeddedPngsDecodeAndBadBytesDoNot) {
  std::optional<Image> skin = Image::FromResource("PNG", 141);
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->Width(), 160);
  EXPECT_EQ(skin->Height(), 100);
  // The corner is transparent and the pixel three to its right opaque, so this fails if decoding
  // loses the alpha channel.
  EXPECT_EQ(skin->Alpha(0, 0), 0);
  EXPECT_EQ(skin->Alpha(3, 0), 255);
  EXPECT_FALSE(Image::FromResource("PNG", 999));

  const std::array<uint8_t, 8> notPng = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(Image::DecodePng(notPng));
  auto bytes = FindEmbeddedResource("PNG", 141);
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(Image::DecodePng(bytes->first(bytes->size() / 2)));  // cut short
  EXPECT_FALSE(Image::Blank(0, 5));
}

TEST(ImageRegion, TheSkinsAlphaGivesItsCutCornersAndItsHole) {
  std::optional<Image> skin = Image::FromResource("PNG", 141);
  ASSERT_TRUE(skin);
  const Region region = RegionFromAlpha(*skin);
  // One run per row: each starts a pixel further left and ends one further right, until row 3
  // spans all 160 columns.
  const std::vector<Rect> expectedStart = {
      {3, 0, 157, 1}, {2, 1, 158, 2}, {1, 2, 159, 3}, {0, 3, 160, 4}};
  // Stops the test here if there are fewer runs, since begin() + 4 below would then pass the end.
  ASSERT_GE(region.size(), 4u);
  EXPECT_EQ(std::vector<Rect>(region.begin(), region.begin() + 4), expectedStart);
  // Rows through the hole have two runs; the others one.
  EXPECT_EQ(region.size(), 100u + 30u);
  // Row 50 crosses the hole, which takes columns 60 to 99 there and splits the row in two.
  const Rect left{0, 50, 60, 51};
  const Rect right{100, 50, 160, 51};
  EXPECT_NE(std::find(region.begin(), region.end(), left), region.end());
  EXPECT_NE(std::find(region.begin(), region.end(), right), region.end());
}

TEST(ImageRegion, RunsCloseAtTheRowsEndAndMasksCountBlack) {
  Image image = *Image::Blank(4, 2);
  // No transparent pixel follows to end this run, so the row's end has to close it; the empty
  // second row must add nothing.
  ImageCanvas(image).Fill({3, 0, 4, 1}, RGB(0, 0, 0));  // only the row's last pixel
  EXPECT_EQ(RegionFromAlpha(image), (Region{{3, 0, 4, 1}}));

  std::optional<Image> mask = Image::FromResource("PNG", 145);
  ASSERT_TRUE(mask);
  const Region buttonShape = RegionFromMask(*mask);
  ASSERT_EQ(buttonShape.size(), 20u);
  EXPECT_EQ(buttonShape.front(), (Rect{0, 0, 20, 1}));
  EXPECT_EQ(buttonShape.back(), (Rect{0, 19, 20, 20}));
}

TEST(BackBuffer, IsRebuiltOnlyWhenTheSizeChangesAndPresentsEveryPixel) {
  BackBuffer buffer;
  EXPECT_EQ(buffer.Prepare(0, 10, RGB(255, 255, 255)), nullptr);
  ASSERT_NE(buffer.Prepare(40, 30, RGB(255, 0, 0)), nullptr);
  // Same size, new colour: the buffer is reused, so Builds stays at 1, yet it must be filled
  // again, as the blue pixels below show.
  ASSERT_NE(buffer.Prepare(40, 30, RGB(0, 0, 255)), nullptr);
  EXPECT_EQ(buffer.Builds(), 1);
  Image target = WhiteImage(50, 40);
  {
    ImageCanvas canvas(target);
    buffer.Present(canvas.context());
  }
  // Pixel has red above blue while RGB keeps red in the low byte, so RGB(0, 0, 255) reads back as
  // 0xFF0000FF. (39, 29) is the buffer's last pixel; (40, 30) lies just outside and stays white.
  EXPECT_EQ(target.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(target.Pixel(39, 29), 0xFF0000FFu);
  EXPECT_EQ(target.Pixel(40, 30), 0xFFFFFFFFu);
  ASSERT_NE(buffer.Prepare(41, 30, NO_BACKGROUND), nullptr);
  EXPECT_EQ(buffer.Builds(), 2);
}

TEST(DrawText, FlagsPlaceTheTextAndTheRectangleClipsIt) {
  struct Case {
    uint32_t format;
    bool right;   // ink in the right half
    bool bottom;  // ink in the lower half
  };
  const Case cases[] = {
      {DT_LEFT, false, false},
      {DT_RIGHT, true, false},
      {DT_SINGLELINE | DT_BOTTOM, false, true},
      {DT_BOTTOM, false, false},  // without DT_SINGLELINE the vertical flag does nothing
      {DT_SINGLELINE | DT_VCENTER | DT_CENTER, false, false},
  };
  TextStyle style;
  style.backgroundMode = TRANSPARENT;
  const Rect box{10, 10, 310, 110};
  for (const Case& c : cases) {
    Image canvas = WhiteImage(320, 120);
    DrawText(ImageCanvas(canvas).context(), u"Ready", box, c.format, style);
    const Rect ink = InkBounds(canvas);
    ASSERT_GT(ink.Width(), 0) << c.format;
    // The box's middle is (160, 60), the same as the canvas's. Only the ink's left and top edges
    // are compared with it, so centred text, which begins before the middle both ways, expects
    // false twice.
    EXPECT_EQ(ink.left >= 160, c.right) << c.format;
    EXPECT_EQ(ink.top >= 60, c.bottom) << c.format;
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
  }

  // A long text without DT_WORDBREAK runs past the box and is cut at its edge.
  Image canvas = WhiteImage(200, 60);
  DrawText(ImageCanvas(canvas).context(), u"a text much too long for its little box",
           Rect{0, 0, 80, 40}, DT_LEFT, style);
  EXPECT_LE(InkBounds(canvas).right, 80);
}

TEST(DrawText, WordBreakWrapsInsideTheBox) {
  TextStyle style;
  style.backgroundMode = TRANSPARENT;
  Image canvas = WhiteImage(200, 200);
  const int height = DrawText(ImageCanvas(canvas).context(), u"one two three four five six seven",
                              Rect{0, 0, 60, 200}, DT_WORDBREAK, style);
  // A single line would be roughly one pixelHeight tall, so more than three shows that the text
  // was broken into several lines.
  EXPECT_GT(height, 3 * style.pixelHeight);
  EXPECT_LE(InkBounds(canvas).right, 60);
}

// Japanese labels draw their own characters, not the font's stand-in for ones it lacks.
TEST(DrawText, JapaneseTextDrawsItsOwnCharacters) {
  TextStyle style;
  style.backgroundMode = TRANSPARENT;
  style.pixelHeight = 16;
  const auto ink = [&](std::u16string_view text) {
    Image canvas = WhiteImage(120, 30);
    DrawText(ImageCanvas(canvas).context(), text, Rect{0, 0, 120, 30}, DT_LEFT, style);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        pixels.push_back(canvas.Pixel(x, y) & 0xFFFFFF);
      }
    }
    return pixels;
  };
  const auto nichi = ink(u"\u65e5");
  const auto hon = ink(u"\u672c");
  // Empty text leaves the canvas white, so this proves that the character left some ink at all.
  EXPECT_NE(nichi, ink(u""));
  EXPECT_NE(nichi, hon);  // a stand-in would look the same for both
}

TEST(Utf8FromUtf16, PairsJoinAndLoneHalvesAreReplaced) {
  EXPECT_EQ(Utf8FromUtf16(u"Ver. 1"), "Ver. 1");
  EXPECT_EQ(Utf8FromUtf16(u"\u00e9\u65e5"), "\xc3\xa9\xe6\x97\xa5");
  // The expected bytes cover a two-byte and a three-byte character; the next line's surrogate pair
  // must join into one four-byte sequence.
  EXPECT_EQ(Utf8FromUtf16(u"\U0001F600"), "\xf0\x9f\x98\x80");
  // A high half with nothing after it becomes U+FFFD, which is ef bf bd in UTF-8.
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace orvyn::platform
