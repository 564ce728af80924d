/*
 * Checks the conversions between ANSI text and UTF-16 where the ANSI text is UTF-8. Strict mode
 * must fail on input that does not decode and leave the output alone; lenient mode must succeed
 * and put U+FFFD in its place.
 */
#include "platform/core/ansi_code_page.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

struct AnsiCase {
  const char* name;
  std::string bytes;
  bool strictOk;
  std::u16string lenient;
};

TEST(AnsiToUtf16, StrictFailsAndLenientReplacesWhatDoesNotDecode) {
  // The lenient column expects one U+FFFD for each refused byte: ED A0 80 gives three, because A0
  // may not follow ED and the bytes left over cannot start a character.
  const AnsiCase cases[] = {
      {"ascii", "abc", true, u"abc"},
      {"two bytes", "\xC3\xA9", true, u"\u00E9"},
      {"four bytes", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
      {"stray continuation",
       "a\x80"
       "b",
       false, u"a\uFFFDb"},
      {"cut at the end", "a\xC3", false, u"a\uFFFD"},
      {"overlong slash", "\xC0\xAF", false, u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", false, u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"empty", "", true, u""},
  };
  for (const AnsiCase& c : cases) {
    std::u16string out = u"unchanged";
    EXPECT_EQ(AnsiToUtf16(c.bytes.c_str(), c.bytes.size(), true, out), c.strictOk) << c.name;
    if (!c.strictOk) {
      EXPECT_EQ(out, u"unchanged") << c.name;
    }
    ASSERT_TRUE(AnsiToUtf16(c.bytes.c_str(), c.bytes.size(), false, out)) << c.name;
    EXPECT_EQ(out, c.lenient) << c.name;
  }
}

TEST(AnsiToUtf16, ZeroTerminatedLengthStopsAtTheFirstZero) {
  std::u16string out;
  // The length -1 asks for the text up to its zero; the literal goes on with "cd" behind it, which
  // must not appear.
  ASSERT_TRUE(AnsiToUtf16("ab\0cd", static_cast<size_t>(-1), true, out));
  EXPECT_EQ(out, u"ab");
}

TEST(Utf16ToAnsi, RoundTripsPairsAndReplacesLoneSurrogates) {
  std::string out;
  ASSERT_TRUE(Utf16ToAnsi(u"a\u00E9\U0001F600", true, out));
  EXPECT_EQ(out, "a\xC3\xA9\xF0\x9F\x98\x80");

  const std::u16string lone{u'x', static_cast<char16_t>(0xD800), u'y'};
  std::string strict = "unchanged";
  EXPECT_FALSE(Utf16ToAnsi(lone, true, strict));
  EXPECT_EQ(strict, "unchanged");
  ASSERT_TRUE(Utf16ToAnsi(lone, false, out));
  EXPECT_EQ(out, "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace orvyn::platform
