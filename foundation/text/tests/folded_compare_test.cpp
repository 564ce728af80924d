/*
 * Tests the folded comparison with both tables, with a byte limit and on malformed input, then the
 * key and length of single characters. Each row of the main table is compared in both orders and
 * again through Utf8String, so it also checks that swapping the texts flips the sign.
 */
#include "foundation/text/folded_compare.h"

#include <gtest/gtest.h>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

struct FoldCase {
  const char* a;
  const char* b;
  bool fold;
  int expected;
};

TEST(CompareUtf8Folded, CollationAndFoldingTables) {
  // Keys explain the odd rows. K has collation entry 27, and 27 + 64 = 91 is also the byte '['.
  // The digit 9 has key 57, below every letter, while a three-byte character is far above z, whose
  // key is 120.
  const FoldCase cases[] = {
      {"\xC3\xA9", "e", false, -1},  // é before e
      {"e", "f", false, -1},
      {"E", "e", false, 0},
      {"ab", "abc", false, -1},
      {"9", "A", false, -1},
      {"K", "[", false, 0},          // both keys are 91
      {"D", "\xC3\x88", false, -1},  // D < È < É < E
      {"\xC3\x88", "\xC3\x89", false, -1},
      {"\xC3\x8B", "E", false, -1},
      {"\xC3\xA9", "e", true, 0},
      {"e", "\xC3\x89", true, 0},
      {"\xC3\xB1", "n", true, 0},
      {"r\xC3\xA9sum\xC3\xA9", "RESUME", true, 0},
      {"\xC3\x9F", "s", true, 0},  // ß folds with the s row
      {"abc", "ABD", true, -1},
      {"\xE4\xB8\xAD", "z", false, 1},  // other characters compare as their bytes
      {"", "", false, 0},
  };
  for (const FoldCase& c : cases) {
    EXPECT_EQ(CompareUtf8Folded(c.a, c.b, c.fold), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareUtf8Folded(c.b, c.a, c.fold), -c.expected) << c.b << " vs " << c.a;
    EXPECT_EQ(Utf8String::CompareFolded(Utf8String(c.a), Utf8String(c.b), c.fold), c.expected);
  }
}

TEST(CompareUtf8Folded, BoundedByTheBytesOfTheSecondText) {
  // Three bytes of b are used up after "abc", so the rest of a is never looked at.
  EXPECT_EQ(CompareUtf8FoldedN("abcdef", "abc", 3, false), 0);
  // Here a ends while the third byte of b is still within the limit, so the end of a is compared
  // with 'c' and sorts first.
  EXPECT_EQ(CompareUtf8FoldedN("ab", "abc", 3, false), -1);
  EXPECT_EQ(CompareUtf8FoldedN("abX", "abY", 2, false), 0);
  EXPECT_EQ(Utf8String::CompareFoldedN(Utf8String("xyz"), Utf8String("XYA"), 2, true), 0);
}

TEST(CompareUtf8Folded, MalformedBytesEndTheWalkSafely) {
  // The literal is split because a hex escape takes in every hex digit after it, and 'a' is one.
  EXPECT_NE(CompareUtf8Folded("\x80"
                              "a",
                              "a", false),
            0);
  EXPECT_EQ(CompareUtf8Folded("\x80\xFF", "\x80\xFF", true), 0);
  // Both sequences stop at the terminator, which leaves the keys 0xE4B8 and 0xE4.
  EXPECT_NE(CompareUtf8Folded("\xE4\xB8", "\xE4", false), 0);  // cut by the terminator
}

TEST(FoldedCharKey, LengthsAndKeys) {
  int64_t key = 0;
  EXPECT_EQ(FoldedCharKey(LatinCollation, "A", &key), 1);
  // A has collation entry 8, so its key is 8 + 64 = 72. À below has entry 1 and key 65, which puts
  // it before A.
  EXPECT_EQ(key, 72);
  EXPECT_EQ(FoldedCharKey(LatinCollation, "\xC3\x80", &key), 2);
  EXPECT_EQ(key, 65);
  EXPECT_EQ(FoldedCharKey(LatinFolding, "\xC3\xBF", &key), 2);  // ÿ shares ß's entry
  EXPECT_EQ(key, 19 + 64);
  EXPECT_EQ(FoldedCharKey(LatinCollation, "\xE4\xB8\xAD", &key), 3);
  EXPECT_EQ(key, 0xE4B8AD);
  // A continuation byte cannot start a character, so the length is -1 and the caller has to step
  // over it.
  EXPECT_EQ(FoldedCharKey(LatinCollation, "\xBF", &key), -1);
}

}  // namespace
}  // namespace orvyn::foundation
