/*
 * Checks the line breaker on text measured with a fixed font of 8 × 16 pixels per unit, so that a
 * width turns into a character count by division. Break measures and wraps in one call with a line
 * gap of 1, and LineTexts cuts the resulting lines back out of the text for comparison. The tests
 * cover the prefix search, wrapping, surrogate pairs and the natural size, where only line breaks
 * split the text.
 */
#include "installsupport/wincomponent/wrapped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installsupport/wincomponent/tests/fixed_width_measurer.h"

namespace orvyn::installsupport::WinComponent {
namespace {

WrappedText Break(std::u16string_view text, int width) {
  return BreakTextLines(FixedWidthMeasurer().MeasureText(text), text, width, 1);
}

std::vector<std::u16string> LineTexts(std::u16string_view text, const WrappedText& wrapped) {
  std::vector<std::u16string> texts;
  // Lines hold positions, not characters, so text must be the very one that was wrapped.
  for (const WrappedLine& line : wrapped.lines)
    texts.emplace_back(text.substr(line.start, line.length));
  return texts;
}

TEST(FitTextPrefixTest, LongestPrefixThatFits) {
  struct Case {
    int width;
    std::u16string_view text;
    size_t expected;
  };
  const Case cases[] = {
      {100, u"abcdefghijklmnopqrst", 12},  // 96 fits, 104 does not
      {96, u"abcdefghijklmnopqrst", 12},   // an exact match
      {100, u"abc", 3},
      {7, u"abc", 0},
      {100, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const MeasuredText measured = FixedWidthMeasurer().MeasureText(c.text);
    EXPECT_EQ(FitTextPrefix(measured, 0, c.text.size(), c.width), c.expected);
  }
  // From the middle of a text, within what is left of it.
  const MeasuredText measured = FixedWidthMeasurer().MeasureText(u"abcdefgh");
  EXPECT_EQ(FitTextPrefix(measured, 5, 3, 100), 3u);
  // The offset at 5 is 40, so the reach is 57; 56 is the last offset within it, two units on.
  EXPECT_EQ(FitTextPrefix(measured, 5, 3, 17), 2u);
}

TEST(BreakTextLinesTest, LinesOfText) {
  struct Case {
    const char* what;
    std::u16string_view text;
    int width;
    std::vector<std::u16string> lines;
  };
  // At width 100, 12 units fit and half the width holds 6. "hello world" ends at the blank at 11,
  // which is enough; the blank at 2 in "ab cdefghijklmnop" is not, so that line is cut at 12.
  const Case cases[] = {
      {"a blank line between paragraphs",
       u"para one\n\npara two",
       200,
       {u"para one", u"", u"para two"}},
      {"CR LF breaks", u"one\r\n\r\ntwo\r\n", 200, {u"one", u"", u"two"}},
      {"a long word is cut at the width",
       u"abcdefghijklmnopqrstuvwxyz",
       100,
       {u"abcdefghijkl", u"mnopqrstuvwx", u"yz"}},
      {"words wrap at their blank", u"hello world again", 100, {u"hello world", u"again"}},
      {"half-width rule: a short first word does not take the line",
       u"ab cdefghijklmnop",
       100,
       {u"ab cdefghijk", u"lmnop"}},
      {"a line break after a wrapped line", u"aaaa bbbb\ncc", 40, {u"aaaa", u"bbbb", u"cc"}},
      {"a line that fits up to its break exactly", u"abc\ndef", 24, {u"abc", u"def"}},
      {"narrower than one character", u"abc", 4, {u"a", u"b", u"c"}},
      {"blanks at the start of a continued line", u"abcd    efgh", 32, {u"abcd", u"efgh"}},
      {"nothing", u"", 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WrappedText wrapped = Break(c.text, c.width);
    EXPECT_EQ(LineTexts(c.text, wrapped), c.lines);
    for (size_t i = 0; i < wrapped.lines.size(); ++i)
      EXPECT_EQ(wrapped.lines[i].y, static_cast<int>(i) * 17);
    // Each line adds 16 and a gap of 1, and the gap after the last is taken off: three lines are
    // 50 high.
    int expectedHeight = c.lines.empty() ? 0 : static_cast<int>(c.lines.size()) * 17 - 1;
    EXPECT_EQ(wrapped.height, expectedHeight);
  }
}

TEST(BreakTextLinesTest, SurrogatePairsStayWhole) {
  std::u16string text = u"\U0001F600\U0001F601\U0001F602";
  // Only one unit fits in 8 pixels, which would split a pair. The cut moves one unit on instead,
  // so each line is 16 wide, more than the width asked for.
  WrappedText wrapped = Break(text, 8);
  EXPECT_EQ(LineTexts(text, wrapped),
            (std::vector<std::u16string>{u"\U0001F600", u"\U0001F601", u"\U0001F602"}));
}

TEST(MeasureWrappedTextTest, SplitsAtLineBreaksOnly) {
  const auto natural = [](std::u16string_view text) {
    return MeasureWrappedText(FixedWidthMeasurer().MeasureText(text), text, 1);
  };
  // The longer line has 21 units, 168 pixels; two lines and one gap are 33 high.
  EXPECT_EQ(natural(u"short\nmuch longer line here"), (TextExtent{21 * 8, 2 * 16 + 1}));
  EXPECT_EQ(natural(u"one\n\nthree"), (TextExtent{5 * 8, 3 * 16 + 2}));
  EXPECT_EQ(natural(u""), (TextExtent{0, 0}));
}

}  // namespace
}  // namespace orvyn::installsupport::WinComponent
