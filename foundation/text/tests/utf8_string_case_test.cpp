/*
 * Checks the in-place character mappings, the simple predicates and the number parsing of the
 * string class. The mapping tests apply one operation to a fresh string per row and compare the
 * whole result, with neighbours of the mapped ranges included to show where each range stops. The
 * number tests fix the results for odd input, such as overflow or an unusable base.
 */
#include <gtest/gtest.h>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

// Each length includes the trailing space, and the null entry ends the list. Because of that space
// a word at the very end of the text is not matched: "the" alone becomes "The", yet "the end"
// keeps its small t.
const KeepLowerWord kEnglishKeepLower[] = {{"of ", 3}, {"the ", 4}, {nullptr, 0}};

// Folding strips the accent only from the first letter of a word: été becomes E, T, É. Letters
// such as æ keep their own capital, and ÷ and ÿ stay as they are.
TEST(Utf8StringCase, UpperCaseModes) {
  struct Case {
    const char* text;
    bool initialsOnly;
    bool everyWord;
    bool fold;
    const KeepLowerWord* keep;
    const char* expected;
  };
  const Case cases[] = {
      {"\xC3\xA9"
       "a",
       false, false, false, nullptr,
       "\xC3\x89"
       "A"},
      {"\xC3\xA9"
       "a",
       false, false, true, nullptr, "EA"},  // folded at the word start
      {"a \xC3\xA9t\xC3\xA9", false, false, true, nullptr, "A ET\xC3\x89"},
      {"\xC5\x93uvre", false, false, false, nullptr, "\xC5\x92UVRE"},
      {"\xC3\xA6\xC3\xB7\xC3\xBF", false, false, true, nullptr, "\xC3\x86\xC3\xB7\xC3\xBF"},
      {"hello world", true, false, false, nullptr, "Hello world"},
      {"\xC3\xA9t\xC3\xA9 ici", true, false, true, nullptr, "Et\xC3\xA9 ici"},
      {"lord of the rings", true, true, false, kEnglishKeepLower, "Lord of the Rings"},
      {"the end", true, true, false, kEnglishKeepLower, "the End"},
      {"the", true, true, false, kEnglishKeepLower, "The"},
      {"a  b", true, true, false, nullptr, "A  B"},
      {"\xC3\xA0 la", true, true, true, nullptr, "A La"},
  };
  for (const Case& c : cases) {
    Utf8String s(c.text);
    // Taken before the change, since folding can shorten the bytes (é to E) but must not alter the
    // count.
    const size_t count = s.CharCount();
    s.ToUpperCase(c.initialsOnly, c.everyWord, c.fold, c.keep);
    EXPECT_EQ(s, c.expected) << c.text;
    EXPECT_EQ(s.CharCount(), count) << c.text;  // the mappings keep the number of characters
  }
}

// The multiplication sign lies among the capital letters yet has no small form. Hiragana moves up
// by 60 hex, 3041 to 30A1, and stops after 3096. Full width ends at FF5E, with FF00 becoming a
// space. A sequence cut short is left alone.
TEST(Utf8StringCase, LowerKanaAndWidthMappings) {
  struct Case {
    const char* text;
    char op;  // L lower, K katakana, H half width
    const char* expected;
  };
  const Case cases[] = {
      {"\xC3\x80"
       "B",
       'L',
       "\xC3\xA0"
       "b"},
      {"\xC3\x97\xC3\x9E\xC5\x92Z", 'L', "\xC3\x97\xC3\xBE\xC5\x93z"},
      {"\xE3\x81\x81\xE3\x81\xA0\xE3\x82\x96\xE3\x82\x97", 'K',
       "\xE3\x82\xA1\xE3\x83\x80\xE3\x83\xB6\xE3\x82\x97"},
      {"\xEF\xBC\xA1\xEF\xBD\x9E\xEF\xBC\x80x\xEF\xBD\x9F", 'H', "A~ x\xEF\xBD\x9F"},
      {"\xEF\xBC", 'H', "\xEF\xBC"},
  };
  for (const Case& c : cases) {
    Utf8String s(c.text);
    if (c.op == 'L')
      s.ToLowerCase();
    if (c.op == 'K')
      s.HiraganaToKatakana();
    if (c.op == 'H')
      s.FullWidthToHalfWidth();
    EXPECT_EQ(s, c.expected) << c.op << " " << c.text;
  }
}

TEST(Utf8StringCase, Predicates) {
  EXPECT_TRUE(Utf8String("plain text").IsAscii());
  EXPECT_FALSE(Utf8String("caf\xC3\xA9").IsAscii());
  EXPECT_TRUE(Utf8String("a\tb").HasControlCharacter());
  EXPECT_FALSE(Utf8String("a b\x7F").HasControlCharacter());
  EXPECT_TRUE(Utf8String("ab\0\x80", 4).IsAscii());  // only before the first zero byte
}

// With the flag, other characters may precede the digits, so "page12" passes; a bad last character
// still fails. A lone sign or prefix passes, an empty text does not.
TEST(Utf8StringNumbers, IsNumber) {
  struct Case {
    const char* text;
    bool flag;
    bool expected;
  };
  const Case cases[] = {
      {"", false, false},       {"-", false, true},   {"12-3", false, true}, {"0b1F", false, true},
      {"FF", false, false},     {"x", false, false},  {"0x", false, true},   {"page12", true, true},
      {"page12", false, false}, {"12 ", true, false}, {"0x1g", true, false}, {"123", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8String(c.text).IsNumber(c.flag), c.expected) << c.text << " " << c.flag;
  }
}

// Base 0 reads the base from the prefix. One invalid digit makes the whole result 0, and so does
// an unusable base. Overflow wraps at 32 bits: 4294967297 is 2^32 + 1 and gives 1. In "4-2" only
// the part after the minus counts, negated.
TEST(Utf8StringNumbers, ToInt) {
  struct Case {
    const char* text;
    int base;
    int32_t expected;
  };
  const Case cases[] = {
      {"0x1F", 0, 31},
      {"017", 0, 15},
      {"0b101", 0, 5},
      {"-42", 0, -42},
      {"4-2", 0, -2},
      {"12ab", 10, 0},
      {"0", 0, 0},
      {"ff", 16, 255},
      {"zz", 36, 1295},
      {"", 10, 0},
      {"2147483648", 10, INT32_MIN},
      {"4294967297", 10, 1},
      {"99999999999999999999", 10, 1661992959},
      {"10", 1, 0},
      {"7", -3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8String(c.text).ToInt(c.base), c.expected) << c.text << " base " << c.base;
  }
}

}  // namespace
}  // namespace orvyn::foundation
