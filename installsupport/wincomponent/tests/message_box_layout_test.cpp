/*
 * Checks the rectangles LayOutMessageBox returns, using a fixed font of 8 × 16 pixels per unit so
 * that the expected numbers can be worked out by hand. Input builds the common case with one frame
 * and one owner, and a test changes single fields of it before laying out. The cases run from one
 * short line through several buttons, an icon and an owner off the screen to text that wraps at
 * the width cap or scrolls within the work area.
 */
#include "installsupport/wincomponent/message_box_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "installsupport/wincomponent/tests/fixed_width_measurer.h"

namespace orvyn::installsupport::WinComponent {
namespace {

constexpr FrameMetrics kFrame{2, 1, 3, 23};  // extra 29
constexpr BoxRect kOwner{100, 100, 800, 600};

// workArea and scrollBarWidth stay 0, so the box is not capped unless a test sets an area.
MessageBoxLayoutInput Input(std::u16string_view message, bool icon, int buttons) {
  MessageBoxLayoutInput input;
  input.message = message;
  input.iconShown = icon;
  input.buttonCount = buttons;
  input.frame = kFrame;
  input.owner = kOwner;
  return input;
}

TEST(MessageBoxLayoutTest, OneButtonNoIconOneLine) {
  FixedWidthMeasurer measurer;
  MessageBoxLayout layout = LayOutMessageBox(measurer, Input(u"Hello", false, 1));
  // Content 250 (the smallest), window 250 + 29 wide and 16 + 23 + 10 + 6 + 20 + 26 high.
  EXPECT_EQ(layout.window, (BoxRect{100 + (800 - 279) / 2, 100 + (600 - 101) / 2, 279, 101}));
  EXPECT_EQ(layout.buttonCount, 1);
  // One button with its gap takes 105 of the 279, so it starts at 174 / 2 = 87. Its top is the
  // margin of 10, the line of 16 and the text-button gap of 10.
  EXPECT_EQ(layout.buttons[0], (BoxRect{(250 + 29 - 105) / 2, 16 + 20, 100, 26}));
  // The text gets the whole window width less a margin of 10 on each side, the frame's extra 29
  // included.
  EXPECT_EQ(layout.text, (BoxRect{10, 10, 259, 16}));
  EXPECT_EQ(layout.iconArea, 0);
}

TEST(MessageBoxLayoutTest, ButtonsSitSideBySideUnderTheText) {
  FixedWidthMeasurer measurer;
  std::u16string message(40, u'x');  // 320 pixels: wider than the smallest content
  for (int count : {1, 2, 3}) {
    SCOPED_TRACE(count);
    MessageBoxLayout layout = LayOutMessageBox(measurer, Input(message, false, count));
    // The 5 comes off once whatever the count: for three buttons 349 - 300 - 5 leaves 44, so they
    // start at 22, 127 and 232.
    int firstX = (320 + 29 - count * 100 - 5) / 2;
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(layout.buttons[i], (BoxRect{firstX + i * 105, 36, 100, 26}));
    EXPECT_EQ(layout.window.width, 349);
  }
  EXPECT_EQ(LayOutMessageBox(measurer, Input(message, false, 9)).buttonCount, 3);
  EXPECT_EQ(LayOutMessageBox(measurer, Input(message, false, 0)).buttonCount, 1);
}

TEST(MessageBoxLayoutTest, IconWidensTheBoxAndSetsTheSmallestTextHeight) {
  FixedWidthMeasurer measurer;
  MessageBoxLayout shortText = LayOutMessageBox(measurer, Input(u"Hi", true, 1));
  EXPECT_EQ(shortText.iconArea, 64);
  // The text starts at 10 + 64 and gives up those 64 in width, leaving 195. Its single line of 16
  // is raised to the icon area's height.
  EXPECT_EQ(shortText.text, (BoxRect{74, 10, 250 + 29 - 20 - 64, 64}));
  EXPECT_EQ(shortText.buttons[0].y, 64 + 20);

  // Five lines of 16 with four gaps of 1 are 84 high: taller than the icon.
  std::u16string tall = u"one\ntwo\nthree\nfour\nfive";
  MessageBoxLayout tallText = LayOutMessageBox(measurer, Input(tall, true, 2));
  EXPECT_EQ(tallText.text.x, 74);
  EXPECT_EQ(tallText.text.height, 84);
  EXPECT_EQ(tallText.buttons[0].y, 104);
  // 23 is the caption and 6 the other three frame parts, 2 + 1 + 3.
  EXPECT_EQ(tallText.window.height, 84 + 23 + 10 + 6 + 20 + 26);
}

TEST(MessageBoxLayoutTest, BoxStaysOnScreenWhenTheOwnerDoesNot) {
  FixedWidthMeasurer measurer;
  MessageBoxLayoutInput input = Input(u"Hello", false, 1);
  // Centring on this owner would put the box at x = -500 - 89 = -589, so the position has to be
  // held at 0.
  input.owner = {-500, -400, 100, 100};
  MessageBoxLayout layout = LayOutMessageBox(measurer, input);
  EXPECT_EQ(layout.window.x, 0);
  EXPECT_EQ(layout.window.y, 0);
}

TEST(MessageBoxLayoutTest, LongTextWrapsWithinTheWidthCapAboveTheButtons) {
  FixedWidthMeasurer measurer;
  std::u16string message;
  for (int i = 0; i < 60; ++i)
    message += u"word" + std::u16string(i % 3 + 1, u'x') + u" ";
  for (bool icon : {false, true}) {
    SCOPED_TRACE(icon);
    MessageBoxLayoutInput input = Input(message, icon, 2);
    // 60 percent of 1000 gives the window width of 600 expected below, frame included.
    input.workArea = {0, 0, 1000, 0};
    MessageBoxLayout layout = LayOutMessageBox(measurer, input);
    EXPECT_EQ(layout.window.width, 600);
    EXPECT_EQ(layout.text.x + layout.text.width, 600 - 10);
    ASSERT_GT(layout.wrapped.lines.size(), 1u);
    EXPECT_LE(layout.wrapped.width, layout.text.width);
    const WrappedLine& last = layout.wrapped.lines.back();
    EXPECT_EQ(layout.text.height, last.y + last.height);
    EXPECT_GE(layout.buttons[0].y, layout.text.y + layout.text.height + 10);
  }
}

TEST(MessageBoxLayoutTest, TextTallerThanTheWorkAreaScrollsInABoxThatFitsIt) {
  // Each of the 400 paragraphs has 27 characters, 216 pixels, slightly more than the scroll bar
  // leaves, so each wraps into two lines and makes the 800 below. The last line feed adds no empty
  // line.
  std::u16string message;
  for (int i = 0; i < 400; ++i)
    message += u"line " + std::u16string(1, u'a' + i % 26) + u" of thirty characters\n";
  // The second area starts at y = 30, so a box held at 0 instead of at the area's top would fail.
  for (const BoxRect area : {BoxRect{0, 0, 1280, 1024}, BoxRect{0, 30, 800, 570}}) {
    SCOPED_TRACE(area.height);
    FixedWidthMeasurer measurer;
    MessageBoxLayoutInput input = Input(message, true, 3);
    // The owner reaches past the right and bottom edges of the area, so plain centring would push
    // the box out of it.
    input.owner = {area.x + area.width - 100, area.y + area.height - 50, 400, 300};
    input.workArea = area;
    input.scrollBarWidth = 12;
    MessageBoxLayout layout = LayOutMessageBox(measurer, input);
    // The offsets do not depend on the width, so one measurement has to serve however often the
    // text is wrapped.
    EXPECT_EQ(measurer.measurements, 1);
    EXPECT_TRUE(layout.scrolls);
    // The whole box, its buttons included, lies within the work area.
    EXPECT_EQ(layout.window.height, area.height);
    EXPECT_GE(layout.window.x, area.x);
    EXPECT_EQ(layout.window.y, area.y);
    EXPECT_LE(layout.window.x + layout.window.width, area.x + area.width);
    // The caption is drawn above the content, which ends a margin below the buttons.
    const int content = layout.window.height - kFrame.cyCaption;
    EXPECT_LE(layout.buttons[2].y + layout.buttons[2].height, content);
    EXPECT_EQ(layout.buttons[0].y, layout.text.y + layout.text.height + 10);
    // Every line is there, wrapped in the width the scroll bar and a half margin leave.
    EXPECT_EQ(layout.wrapped.lines.size(), 800u);
    EXPECT_GT(layout.wrapped.height, layout.text.height);
    EXPECT_LE(layout.wrapped.width, layout.text.width - 12 - 5);
  }
}

TEST(MessageBoxLayoutTest, AShortTextNeitherScrollsNorMoves) {
  FixedWidthMeasurer measurer;
  MessageBoxLayoutInput input = Input(u"Hello", false, 1);
  input.workArea = {0, 0, 1280, 1024};
  MessageBoxLayout layout = LayOutMessageBox(measurer, input);
  EXPECT_EQ(measurer.measurements, 1);
  EXPECT_FALSE(layout.scrolls);
  // The same rectangle as without a work area: one that is large enough changes nothing.
  EXPECT_EQ(layout.window, (BoxRect{100 + (800 - 279) / 2, 100 + (600 - 101) / 2, 279, 101}));
}

}  // namespace
}  // namespace orvyn::installsupport::WinComponent
