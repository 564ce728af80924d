/*
 * Checks where SplitTextLines ends lines and where it cuts long texts. Both tests go through
 * Lines, which turns the result into plain strings.
 */
#include "sheets/messages/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvyn::sheets {
namespace {

// Copies by byte length and not up to a terminator, so a line has to report its own size
// correctly.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const auto& line : SplitTextLines(foundation::Utf8String(text.c_str()))) {
    lines.emplace_back(line.CStr(), line.ByteLength());
  }
  return lines;
}

// In "\n\nx" the first LF stays as text and the second ends that line, which gives "\n" and "x".
TEST(SplitTextLines, LineFeedsAfterTheFirstByteEndLines) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\n\nb", {"a", "", "b"}},
      {"a\n", {"a", ""}},
      {"\nab", {"\nab"}},
      {"\n\nx", {"\n", "x"}},
      {"", {""}},
      {"one line", {"one line"}},
      {"Fehler\n[11005][20641]", {"Fehler", "[11005][20641]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text), c.lines);
  }
}

TEST(SplitTextLines, LongTextsAreCutAtACharacterBoundary) {
  // 255 two-byte characters (510 bytes), then one more that would end at byte 512.
  std::string text;
  // 256 characters of two bytes make 512, one more than the limit of 511. Cutting there would
  // halve the last character, so 510 bytes remain, and the LF behind them is lost as well.
  for (int i = 0; i < 256; ++i)
    text += "é";
  text += "\ntail";
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 510u);
  EXPECT_EQ(lines[0], text.substr(0, 510));
}

}  // namespace
}  // namespace orvyn::sheets
