/*
 * Covers searching for substrings, single bytes and members of a character set, both forwards and
 * backwards. Positions are character indexes except in the byte search, and npos doubles as "not
 * found" and as a start value. The related functions look interchangeable but treat empty needles,
 * empty sets and starts beyond the end differently. The tables put these differences side by side,
 * so a caller should not swap one for another without checking them.
 */
#include <gtest/gtest.h>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

// Shared by the forward and the backward table. Both positions count characters, and npos as the
// expected value means no match.
struct SearchCase {
  const char* text;
  const char* needle;
  size_t start;
  size_t expected;
};

// The start is the first index where a match may begin: from 2, "bc" is next found at 4. Starting
// at or after the end finds nothing, unless the needle is empty.
TEST(Utf8StringFind, ForwardByCharacterIndex) {
  const SearchCase cases[] = {
      {"a\xC3\xA9/b", "/", 0, 2},  // index 2 although the byte offset is 3
      {"abcabc", "bc", 0, 1},
      {"abcabc", "bc", 2, 4},
      {"abcabc", "bc", Utf8String::npos, 1},  // -1 searches from the beginning
      {"abcabc", "bc", 6, Utf8String::npos},
      {"abcabc", "bc", 60, Utf8String::npos},
      {"abc", "", 5, 0},  // an empty needle is found at 0 whatever the start
      {"", "", 0, 0},
      {"abc", "abcd", 0, Utf8String::npos},  // never compares past the terminator
      {"\xC3\xA9\xC3\xA9x", "x", 1, 2},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(Utf8String(c.text).Find(Utf8String(c.needle), c.start), c.expected)
        << c.text << " / " << c.needle << " from " << c.start;
  }
}

// Here the start is the highest index where a match may begin, so 3 still gives the match at 1 and
// 4 gives the one at 4. A start above the character count is refused, not lowered.
TEST(Utf8StringFind, Backward) {
  const SearchCase cases[] = {
      {"abcabc", "bc", Utf8String::npos, 4},
      {"abcabc", "bc", 3, 1},
      {"abcabc", "bc", 4, 4},
      {"abcabc", "bc", 7, Utf8String::npos},  // beyond the character count
      {"abcabc", "", 2, 6},                   // an empty needle gives the character count
      {"a\xC3\xA9/b\xC3\xA9", "\xC3\xA9", Utf8String::npos, 4},
      {"abc", "x", Utf8String::npos, Utf8String::npos},
      {"abc", "bcd", Utf8String::npos, Utf8String::npos},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(Utf8String(c.text).ReverseFind(Utf8String(c.needle), c.start), c.expected)
        << c.text << " / " << c.needle << " from " << c.start;
  }
}

// The letter a takes one byte and é two, which puts the slash at offset 3. Searching for zero does
// not find the terminator.
TEST(Utf8StringFind, FindByteGivesAByteOffset) {
  EXPECT_EQ(Utf8String("a\xC3\xA9/b").FindByte('/'), 3u);
  EXPECT_EQ(Utf8String("abc").FindByte(0), Utf8String::npos);
  EXPECT_EQ(Utf8String("abc").FindByte('z'), Utf8String::npos);
  EXPECT_EQ(Utf8String("ab\0z", 4).FindByte('z'),
            Utf8String::npos);  // only before the first zero byte
}

// Negation looks for the first position where the needle does not match. In "ababx" it matches at
// 0, so the answer is 1. An empty needle matches everywhere, which leaves nothing for negation to
// find; without negation it gives the start itself, where Find gives 0.
TEST(Utf8StringFind, FindExAndReverseFindExWithNegation) {
  struct Case {
    const char* text;
    const char* needle;
    size_t start;
    bool negate;
    bool reverse;
    size_t expected;
  };
  const Case cases[] = {
      {"ababx", "ab", 0, false, false, 0},
      {"ababx", "ab", 1, false, false, 2},
      {"ababx", "ab", 0, true, false, 1},
      {"abab", "ab", 4, false, false, Utf8String::npos},  // start at the end
      {"abc", "", 1, false, false, 1},                    // empty needle matches at once
      {"abc", "", 0, true, false, Utf8String::npos},
      {"abab", "ab", Utf8String::npos, false, true, 2},
      {"abab", "ab", 1, false, true, 0},
      {"abab", "ab", Utf8String::npos, true, true,
       1},  // index 3 is skipped: the needle no longer fits
      {"xaa", "a", Utf8String::npos, true, true, 0},
      {"", "a", Utf8String::npos, false, true, Utf8String::npos},
  };
  for (const Case& c : cases) {
    const Utf8String text(c.text);
    // The row's flag chooses the direction; the start and negation arguments mean the same to both
    // functions.
    const size_t got = c.reverse ? text.ReverseFindEx(Utf8String(c.needle), c.start, c.negate)
                                 : text.FindEx(Utf8String(c.needle), c.start, c.negate);
    EXPECT_EQ(got, c.expected) << c.text << " / " << c.needle << " start " << c.start
                               << (c.negate ? " negate" : "") << (c.reverse ? " reverse" : "");
  }
}

// With an empty set each character counts as a non-member. The InSet family then ignores the start
// and answers with the first or last index of the text, while the Of family returns the start. An
// empty text gives npos in both.
TEST(Utf8StringSets, TheTwoFamiliesDifferOnEmptySets) {
  const Utf8String empty;
  const Utf8String text("abcdef");
  EXPECT_EQ(text.FindFirstNotInSet(empty, 5), 0u);  // whatever the start
  EXPECT_EQ(text.FindLastNotInSet(empty, 1), 5u);
  EXPECT_EQ(text.FindFirstInSet(empty, 0), Utf8String::npos);
  EXPECT_EQ(text.FindLastInSet(empty, Utf8String::npos), Utf8String::npos);
  EXPECT_EQ(text.FindFirstNotOf(empty, 3), 3u);  // the first visited character
  EXPECT_EQ(text.FindLastNotOf(empty, 2), 2u);
  EXPECT_EQ(text.FindFirstOf(empty, 0), Utf8String::npos);
  EXPECT_EQ(text.FindLastOf(empty, Utf8String::npos), Utf8String::npos);
  EXPECT_EQ(Utf8String().FindFirstNotInSet(empty, 0), Utf8String::npos);
  EXPECT_EQ(Utf8String().FindLastNotOf(Utf8String("a"), Utf8String::npos), Utf8String::npos);
}

// For sets that are not empty the two families must agree, so each expected value is checked
// twice. Since é and è share their first byte, a search by single bytes would wrongly report index
// 0 in the last row.
TEST(Utf8StringSets, MembersAreWholeCharacters) {
  struct Case {
    const char* text;
    const char* set;
    size_t start;
    size_t first;     // FindFirstInSet / FindFirstOf
    size_t firstNot;  // FindFirstNotInSet / FindFirstNotOf
    size_t last;      // FindLastInSet / FindLastOf, from start Utf8String::npos
    size_t lastNot;   // FindLastNotInSet / FindLastNotOf, from start Utf8String::npos
  };
  const Case cases[] = {
      {"C:\\dir/file.txt", "/\\", 0, 2, 0, 6, 14},
      {"file", "/\\", 0, Utf8String::npos, 0, Utf8String::npos, 3},
      {"//a//", "/", 1, 1, 2, 4, 2},
      {"x\xC3\xA9y\xC3\xA9", "\xC3\xA9", 0, 1, 0, 3, 2},
      {"\xC3\xA9\xC3\xA8", "\xC3\xA8", 0, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const Utf8String text(c.text);
    const Utf8String set(c.set);
    EXPECT_EQ(text.FindFirstInSet(set, c.start), c.first) << c.text;
    EXPECT_EQ(text.FindFirstOf(set, c.start), c.first) << c.text;
    EXPECT_EQ(text.FindFirstNotInSet(set, c.start), c.firstNot) << c.text;
    EXPECT_EQ(text.FindFirstNotOf(set, c.start), c.firstNot) << c.text;
    EXPECT_EQ(text.FindLastInSet(set, Utf8String::npos), c.last) << c.text;
    EXPECT_EQ(text.FindLastOf(set, Utf8String::npos), c.last) << c.text;
    EXPECT_EQ(text.FindLastNotInSet(set, Utf8String::npos), c.lastNot) << c.text;
    EXPECT_EQ(text.FindLastNotOf(set, Utf8String::npos), c.lastNot) << c.text;
  }
}

// Backward searches include the start itself and move down: from 2, the letter b, the next slash
// is at 1. From 0 only the letter a is looked at. A forward start beyond the end finds nothing,
// whereas the backward one is lowered to 4.
TEST(Utf8StringSets, BackwardStartsAreClampedOrHonoured) {
  const Utf8String text("a/b/c");
  const Utf8String slash("/");
  EXPECT_EQ(text.FindLastInSet(slash, 2), 1u);
  EXPECT_EQ(text.FindLastInSet(slash, 99), 3u);  // lowered to the last index
  EXPECT_EQ(text.FindLastOf(slash, 2), 1u);
  EXPECT_EQ(text.FindLastInSet(slash, 0), Utf8String::npos);
  EXPECT_EQ(text.FindFirstInSet(slash, 2), 3u);
  EXPECT_EQ(text.FindFirstInSet(slash, 99), Utf8String::npos);
}

// Both bytes count as one character each, so the cut lead has index 1 and matches the equally cut
// one in the set.
TEST(Utf8StringSets, MalformedTextStaysInsideItsBytes) {
  const Utf8String text("\x80\xC3");  // stray continuation byte, then a lead cut short
  const Utf8String set("\xC3");
  EXPECT_EQ(text.FindFirstInSet(set, 0), 1u);
  EXPECT_EQ(text.FindLastNotInSet(set, Utf8String::npos), 0u);
  // Only the first needle byte is present; the comparison has to end at the terminator.
  EXPECT_EQ(text.Find(Utf8String("\xC3\xA9"), 0), Utf8String::npos);
}

}  // namespace
}  // namespace orvyn::foundation
