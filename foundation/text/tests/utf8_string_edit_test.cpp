/*
 * Exercises the operations that cut, join and change strings, mainly with positions counted in
 * characters and a few counted in bytes. Rows with é or the euro sign make the two kinds of
 * position differ, so a mix-up shows. Many checks look at the character count after an edit,
 * because the string caches it and a stale value would mislead later index calls. Passing a string
 * to its own edit is covered too.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

constexpr size_t npos = Utf8String::npos;

// A start at or past the end gives an empty text and a count that is too large is clipped. The row
// with npos - 1 shows that this holds for huge counts other than npos itself.
TEST(Utf8StringEdit, Substr) {
  struct Case {
    const char* text;
    size_t start;
    size_t count;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", 2, npos, "c"},
      {"abc", 3, 1, ""},
      {"abc", 1, 100, "bc"},
      {"abc", 0, 0, ""},
      {"abc", 9, npos, ""},
      {"a\xC3\xA9"
       "b",
       1, 1, "\xC3\xA9"},
      {"a\xC3\xA9"
       "b",
       1, npos,
       "\xC3\xA9"
       "b"},
      {"abc", 1, npos - 1, "bc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8String(c.text).Substr(c.start, c.count), c.expected)
        << c.text << " " << c.start << "," << c.count;
  }
  Utf8String target("old");
  // The previous content is overwritten, even though the new text has the same length.
  target.AssignSubstr(Utf8String("hello"), 1, 3);
  EXPECT_EQ(target, "ell");
}

// These offsets are bytes, unlike those of Substr. Truncation never splits a character: the euro
// sign takes three bytes, so a limit of 2 leaves nothing.
TEST(Utf8StringEdit, SubstrBytesAndTruncation) {
  EXPECT_EQ(Utf8String("abcdef").SubstrBytes(2, 3), "cde");
  EXPECT_EQ(Utf8String("abcdef").SubstrBytes(4, npos), "ef");
  EXPECT_EQ(Utf8String("abcdef").SubstrBytes(10, 2), "");
  struct Case {
    const char* text;
    size_t n;
    const char* expected;
  };
  const Case cases[] = {
      {"a\xC3\xA9", 2, "a"},
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"a\xC3\xA9", 1, "a"},
      {"a\xC3\xA9", 0, ""},
      {"a\xC3\xA9", npos, "a\xC3\xA9"},
      {"\xE2\x82\xAC"
       "x",
       2, ""},
      {"\x80\x80", 1, ""},
      {"ab", 9, "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8String(c.text).TruncatedToBytes(c.n), c.expected) << c.text << " " << c.n;
  }
}

// A start past the end leaves the text unchanged for erasing, and inserting at the character count
// appends.
TEST(Utf8StringEdit, EraseInsertReplace) {
  struct Case {
    const char* text;
    const char* op;  // E erase, I insert, R replace
    size_t start;
    size_t count;
    const char* other;
    const char* expected;
  };
  const Case cases[] = {
      {"a\xC3\xA9"
       "b",
       "E", 1, 1, "", "ab"},
      {"abc", "E", 4, 1, "", "abc"},
      {"abc", "E", 1, npos, "", "a"},
      {"abc", "E", 3, 1, "", "abc"},
      {"abc", "E", 1, 10, "", "a"},
      {"abc", "I", 0, 0, "xy", "xyabc"},
      {"abc", "I", 3, 0, "xy", "abcxy"},
      {"a\xC3\xA9"
       "b",
       "I", 2, 0, "-", "a\xC3\xA9-b"},
      {"abcdef", "R", 1, 2, "XYZ", "aXYZdef"},
      {"abc", "R", 0, npos, "z", "z"},
  };
  for (const Case& c : cases) {
    Utf8String s(c.text);
    if (c.op[0] == 'E')
      s.Erase(c.start, c.count);
    if (c.op[0] == 'I')
      s.Insert(c.start, Utf8String(c.other));
    if (c.op[0] == 'R')
      s.Replace(c.start, c.count, Utf8String(c.other));
    EXPECT_EQ(s, c.expected) << c.op << " on " << c.text;
    // Compares the count kept by the edited string with one computed from scratch.
    EXPECT_EQ(s.CharCount(), Utf8String(c.expected).CharCount());
  }
  Utf8String self("ab");
  // Source and target are the same object, so the text to insert must survive the shifting of its
  // own bytes: a, ab, b.
  self.Insert(1, self);
  EXPECT_EQ(self, "aabb");
  // Inserting 40 bytes into 60 makes the string grow in the middle; the inserted run must arrive
  // complete at index 30.
  Utf8String grows(std::string(60, 'g').c_str());
  grows.Insert(30, Utf8String(std::string(40, 'h').c_str()));
  EXPECT_EQ(grows.ByteLength(), 100u);
  EXPECT_EQ(grows.Substr(30, 40), std::string(40, 'h').c_str());
}

// After a replacement the search looks again at the joined text: "abbb" becomes "abb", then "ab",
// then "a". That could go on without end if the replacement contained the pattern, so in that case
// each original match is replaced once. An empty pattern changes nothing.
TEST(Utf8StringEdit, ReplaceAllRescansAndNeverLoopsForEver) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"abbb", "ab", "a", "a"},  // what a replacement forms with its neighbours is matched again
      {"[a] of [a]", "[a]", "3", "3 of 3"},
      {"no match", "zz", "y", "no match"},
      {"aaa", "a", "aa", "aaaaaa"},  // the replacement holds the pattern: one pass
      {"xax", "a", "[a]", "x[a]x"},
      {"abc", "", "z", "abc"},
  };
  for (const Case& c : cases) {
    Utf8String s(c.text);
    s.ReplaceAll(Utf8String(c.pattern), Utf8String(c.replacement));
    EXPECT_EQ(s, c.expected) << c.text << " " << c.pattern << " -> " << c.replacement;
  }
  Utf8String self("abab");
  // The pattern is the very string being rewritten, so it must not change under the search.
  self.ReplaceAll(self, Utf8String("x"));
  EXPECT_EQ(self, "x");
}

TEST(Utf8StringEdit, InsertBytesAndReplaceByte) {
  Utf8String s("abc");
  s.InsertBytes(1, "XY", 2);
  EXPECT_EQ(s, "aXYbc");
  s.InsertBytes(5, "Z", 1);  // the terminator's offset is still inside
  EXPECT_EQ(s, "aXYbcZ");
  // The text now has six bytes with the terminator at offset 6, so 7 lies outside and the call
  // does nothing.
  s.InsertBytes(7, "Q", 1);
  EXPECT_EQ(s, "aXYbcZ");

  struct Case {
    const char* text;
    char from;
    char to;
    const char* expected;
    size_t count;
  };
  // Replacing a byte can merge or split characters. Once b becomes C3, that lead byte takes the
  // following c with it, and three characters turn into two.
  const Case cases[] = {
      {"a\\b\\c", '\\', '/', "a/b/c", 5},
      {"abc", 'b', '\xC3',
       "a\xC3"
       "c",
       2},  // the count changes and must be recounted
      {"a\xC3\xA9", '\xA9', 'x', "a\xC3x", 2},
      {"abc", 'b', 0, "a", 1},
  };
  for (const Case& c : cases) {
    Utf8String t(c.text);
    EXPECT_EQ(t.CharCount(), Utf8String(c.text).CharCount());  // prime the cache
    t.ReplaceByte(c.from, c.to);
    // Compared as C strings because the last row writes a zero byte, which ends the visible text.
    EXPECT_STREQ(t.CStr(), c.expected);
    EXPECT_EQ(t.CharCount(), c.count) << c.text;
  }
}

// Sizes are in characters: 2 keeps a and é, three bytes. Reading past the last character gives 0
// instead of failing.
TEST(Utf8StringEdit, ResizeAndCharAt) {
  Utf8String s("a\xC3\xA9z");
  s.Resize(2, '-');
  EXPECT_EQ(s, "a\xC3\xA9");
  s.Resize(5, '-');
  EXPECT_EQ(s, "a\xC3\xA9---");
  s.Resize(8, 0);  // no fill byte: nothing appended
  EXPECT_EQ(s.CharCount(), 5u);
  EXPECT_EQ(s.CharAt(1), 0xE9u);
  EXPECT_EQ(s.CharAt(5), 0u);
  EXPECT_EQ(s.CharAt(50), 0u);
}

// The range is clipped to the text, so a count of 100 compares all of "prefix-rest" and differs
// from the shorter word. Prefix tests must therefore pass the exact length of the prefix.
TEST(Utf8StringEdit, CompareRangesAsPrefixTests) {
  const Utf8String text("prefix-rest");
  EXPECT_EQ(text.CompareSubstr(0, 6, Utf8String("prefix")), 0);
  EXPECT_LT(text.CompareSubstr(0, 3, Utf8String("prg")), 0);
  EXPECT_NE(text.CompareSubstr(0, 100, Utf8String("prefix")), 0);
  EXPECT_EQ(text.CompareRanges(7, 4, Utf8String("the rest"), 4, npos), 0);
  // A start past the end acts as an empty range; only a non-negative result is required.
  EXPECT_GT(text.CompareRanges(50, 4, Utf8String(""), 0, npos), -1);
}

}  // namespace
}  // namespace orvyn::foundation
