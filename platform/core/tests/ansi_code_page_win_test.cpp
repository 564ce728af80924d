/*
 * Checks the conversions with the code page that the running system reports, against bytes written
 * out for 1252 and 932. Two tests look up their table through GetACP() and skip when there is
 * none; the last uses only ASCII and empty text and needs no table.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ansi_code_page.h"

namespace orvyn::platform {
namespace {

// What the system's own ANSI code page makes of a few texts. Wine takes the code page from the
// locale it starts in (1252 for English and C, 932 for Japanese).
struct CodePageCase {
  const char* name;
  std::string ansi;
  std::u16string wide;
};
// A text with a character the code page has no bytes for; in lenient mode a '?' is expected in its
// place.
struct Unconvertible {
  const char* name;
  std::u16string wide;
  std::string lenient;
};
struct CodePageTable {
  unsigned codePage;
  std::vector<CodePageCase> roundTrips;
  std::vector<Unconvertible> unconvertible;
  std::string invalidAnsi;  // bytes the code page does not decode; empty when there are none
};

// The result refers to static data and stays valid for the whole run. An unlisted code page gives
// the entry numbered 0, on which the tests skip.
const CodePageTable& TableForThisSystem() {
  static const CodePageTable tables[] = {
      {1252,
       {{"ascii", "abc", u"abc"}, {"e acute", "\xE9", u"\u00E9"}, {"euro", "\x80", u"\u20AC"}},
       {{"ideograph", u"a\u4E2D", "a?"}},
       ""},
      {932,
       {{"ascii", "abc", u"abc"},
        {"hiragana a", "\x82\xA0", u"\u3042"},
        {"ideograph", "\x92\x86", u"\u4E2D"}},
       {{"e acute", u"a\u00E9", "a?"}},
       "a\x82"},
  };
  for (const CodePageTable& table : tables) {
    if (table.codePage == GetACP())
      return table;
  }
  static const CodePageTable none{0, {}, {}, ""};
  return none;
}

TEST(AnsiCodePage, ConvertsWithTheSystemsCodePageBothWays) {
  const CodePageTable& table = TableForThisSystem();
  if (table.codePage == 0)
    GTEST_SKIP() << "no cases for code page " << GetACP();
  // Both directions run strict, so a case passes only when nothing is replaced: under 1252, byte
  // 80 must give U+20AC and U+20AC must give byte 80 back.
  for (const CodePageCase& c : table.roundTrips) {
    std::u16string wide;
    ASSERT_TRUE(AnsiToUtf16(c.ansi.c_str(), c.ansi.size(), true, wide)) << c.name;
    EXPECT_EQ(wide, c.wide) << c.name;
    std::string ansi;
    ASSERT_TRUE(Utf16ToAnsi(c.wide, true, ansi)) << c.name;
    EXPECT_EQ(ansi, c.ansi) << c.name;
  }
}

TEST(AnsiCodePage, StrictRefusesWhatTheCodePageCannotHoldAndLenientReplacesIt) {
  const CodePageTable& table = TableForThisSystem();
  if (table.codePage == 0)
    GTEST_SKIP() << "no cases for code page " << GetACP();
  for (const Unconvertible& c : table.unconvertible) {
    std::string out = "unchanged";
    EXPECT_FALSE(Utf16ToAnsi(c.wide, true, out)) << c.name;
    EXPECT_EQ(out, "unchanged") << c.name;
    ASSERT_TRUE(Utf16ToAnsi(c.wide, false, out)) << c.name;
    EXPECT_EQ(out, c.lenient) << c.name;
  }
  // In code page 932 the byte 82 begins a two-byte character, so "a\x82" ends halfway through one.
  if (!table.invalidAnsi.empty()) {
    std::u16string wide = u"unchanged";
    EXPECT_FALSE(AnsiToUtf16(table.invalidAnsi.c_str(), table.invalidAnsi.size(), true, wide));
    EXPECT_EQ(wide, u"unchanged");
    // Only success is asked for here; what takes the place of the cut character is left open.
    EXPECT_TRUE(AnsiToUtf16(table.invalidAnsi.c_str(), table.invalidAnsi.size(), false, wide));
  }
}

TEST(AnsiCodePage, ZeroTerminatedLengthStopsAtTheFirstZeroAndEmptyIsEmpty) {
  // Starts out filled, so a conversion that reports success without writing its output is caught.
  std::u16string wide = u"x";
  ASSERT_TRUE(AnsiToUtf16("ab\0cd", static_cast<size_t>(-1), true, wide));
  EXPECT_EQ(wide, u"ab");
  ASSERT_TRUE(AnsiToUtf16("", 0, true, wide));
  EXPECT_EQ(wide, u"");
  std::string ansi = "x";
  ASSERT_TRUE(Utf16ToAnsi(u"", true, ansi));
  EXPECT_EQ(ansi, "");
}

}  // namespace
}  // namespace orvyn::platform
