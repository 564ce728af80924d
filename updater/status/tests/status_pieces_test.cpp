/*
 * Checks the status label and the double buffer by drawing on a Canvas and reading the pixels
 * back. The label tests mostly compare the box of ink or whole pictures, so they hold for
 * whichever font the platform supplies. The buffer tests look at single pixels after a copy and at
 * the count of rebuilds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text_drawing.h"
#include "updater/status/double_buffer_surface.h"
#include "updater/status/status_label.h"
#include "updater/status/tests/canvas.h"

namespace orvyn::updater {
namespace {

using testing::Canvas;

TEST(StatusLabel, DrawsOnlyInsideItsRectangle) {
  Canvas canvas(640, 100);
  StatusLabel label;
  // The arguments run left, top, bottom, right: this is a box from (20, 20) to (620, 40).
  label.SetRect(20, 20, 40, 620);
  // Format 0 is top and left without word break, so the long text stays on one line and reaches
  // the right edge.
  label.SetFormat(0);
  label.SetText(u"Updating the HALCYON Updater/Launcher version. " + std::u16string(200, u'x'));
  label.Draw(canvas.Context());
  Canvas::Ink ink = canvas.FindInk();
  ASSERT_GE(ink.right, ink.left);
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 20);
  EXPECT_LT(ink.right, 620);  // the long text is cut at the edge
  EXPECT_GT(ink.right, 600);
  EXPECT_LT(ink.bottom, 40);
}

// The label spans 10 to 610 with its middle at 310. Each case bounds the ink on both sides, so
// text placed by the wrong flag falls outside its range.
TEST(StatusLabel, AlignmentFollowsTheFormat) {
  struct Case {
    uint32_t format;
    int minLeft;
    int maxRight;
  };
  const Case cases[] = {
      {DT_SINGLELINE | DT_LEFT, 10, 200},
      {DT_SINGLELINE | DT_RIGHT, 400, 610},
      {DT_SINGLELINE | DT_CENTER, 200, 410},
  };
  for (const Case& c : cases) {
    Canvas canvas(620, 60);
    StatusLabel label;
    label.SetRect(10, 10, 50, 610);
    label.SetFormat(c.format);
    label.SetText(u"Readying orvynboot update.");
    label.Draw(canvas.Context());
    Canvas::Ink ink = canvas.FindInk();
    EXPECT_GE(ink.left, c.minLeft) << c.format;
    EXPECT_LE(ink.right, c.maxRight) << c.format;
  }
}

// A row draws its own characters whatever the system's code page holds: through a code page
// without them, each would come out as the same question mark.
TEST(StatusLabel, RowsDrawTheirOwnCharacters) {
  // Returns every pixel of a freshly drawn label, so two texts can be compared as whole pictures.
  const auto pixels = [](const std::u16string& text) {
    Canvas canvas(120, 30);
    StatusLabel label;
    label.SetRect(0, 0, 30, 120);
    label.SetFormat(DT_SINGLELINE | DT_LEFT);
    label.SetText(text);
    label.Draw(canvas.Context());
    std::vector<uint32_t> drawn;
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x)
        drawn.push_back(canvas.Pixel(x, y));
    }
    return drawn;
  };
  const auto question = pixels(u"?");
  const char16_t* const rows[] = {u"\u65e5", u"\u672c", u"\u00e9", u"\u0416"};
  std::vector<std::vector<uint32_t>> drawn;
  for (const char16_t* row : rows) {
    drawn.push_back(pixels(row));
    EXPECT_NE(drawn.back(), question) << platform::Utf8FromUtf16(row);
    // Differing from the blank picture shows that something was drawn at all.
    EXPECT_NE(drawn.back(), pixels(u"")) << platform::Utf8FromUtf16(row);
  }
  // Neighbours are compared, which catches a shared replacement glyph even if it is not the
  // question mark.
  for (size_t i = 0; i + 1 < drawn.size(); ++i)
    EXPECT_NE(drawn[i], drawn[i + 1]) << i;
}

TEST(StatusLabel, TextIsKeptUpToItsField) {
  StatusLabel label;
  label.SetText(std::u16string(2000, u'a'));
  EXPECT_EQ(label.GetText().size(), 1023u);
  // 1022 letters and a surrogate pair make 1024 units. Cutting at 1023 would leave half the pair,
  // so the whole pair is dropped and 1022 remain.
  label.SetText(std::u16string(1022, u'a') + u"\xD83D\xDE00");  // the pair would be split
  EXPECT_EQ(label.GetText().size(), 1022u);
  label.ClearText();
  EXPECT_TRUE(label.GetText().empty());
}

TEST(StatusLabel, AnEmptyOrDestroyedLabelDrawsNothing) {
  Canvas canvas(100, 40);
  StatusLabel label;
  label.SetRect(0, 0, 40, 100);
  label.SetText(u"");
  label.Draw(canvas.Context());
  label.SetText(u"text");
  label.Destroy();
  label.Draw(canvas.Context());
  label.DrawAnsi(canvas.Context(), "text", 0, 0, COLOUR_BLACK, BK_OPAQUE);
  // The right side of the ink box stays at -1 only if none of the three draws left a mark.
  EXPECT_LT(canvas.FindInk().right, 0);
}

// The target starts out white, so the black outline can only have come from the copy. (639, 147)
// is the last pixel of a 640 by 148 picture.
TEST(DoubleBufferSurface, ClearsToWhiteInsideABlackOutlineAndCopies) {
  Canvas target(640, 148);
  DoubleBufferSurface buffer;
  platform::PaintContext back = buffer.Begin(target.Context(), 640, 148);
  ASSERT_NE(back, nullptr);
  buffer.CopyTo(target.Context());
  EXPECT_EQ(target.Pixel(0, 0), 0x000000u);
  EXPECT_EQ(target.Pixel(639, 147), 0x000000u);
  EXPECT_EQ(target.Pixel(320, 0), 0x000000u);
  EXPECT_EQ(target.Pixel(1, 1), 0xFFFFFFu);
  EXPECT_EQ(target.Pixel(320, 74), 0xFFFFFFu);
}

TEST(DoubleBufferSurface, IsMadeAgainOnlyForANewSizeOrDepth) {
  Canvas target(700, 200);
  DoubleBufferSurface buffer;
  // Before the first Begin there is no depth to report.
  EXPECT_EQ(buffer.Depth(), -1);
  buffer.Begin(target.Context(), 640, 148);
  buffer.Begin(target.Context(), 640, 148);
  EXPECT_EQ(buffer.BuildCount(), 1);
  EXPECT_EQ(buffer.Depth(), 24);
  buffer.Begin(target.Context(), 700, 148);
  EXPECT_EQ(buffer.BuildCount(), 2);
  {
    // The size stays at 700 by 148 here, so the third build is due to the depth alone.
    Canvas deeper(700, 148, 32);
    buffer.Begin(deeper.Context(), 700, 148);
    EXPECT_EQ(buffer.BuildCount(), 3);
    EXPECT_EQ(buffer.Depth(), 32);
  }
  // An empty size falls back to 640 by 480.
  buffer.Begin(target.Context(), 0, 0);
  EXPECT_EQ(buffer.Width(), 640);
  EXPECT_EQ(buffer.Height(), 480);
}

}  // namespace
}  // namespace orvyn::updater
