/*
 * Fixes the ordering and equality rules of the string class, which compare bytes as signed values,
 * so accented text sorts before ASCII. Map order follows from this, and changing it would reorder
 * every sorted container keyed by these strings.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

TEST(Utf8StringCompare, SignedByteOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"ab", "abc", -1},    {"abc", "ab", 1}, {"\xC3\xA9", "a", -1},  // é before any ASCII letter
      {"\xC3\xA9", "", -1},  // and before the end of a text
      {"a", "a", 0},        {"", "", 0},      {"B", "a", -1},
  };
  for (const Case& c : cases) {
    const int r = Utf8String(c.a).Compare(Utf8String(c.b));
    // Reduces the result to -1, 0 or 1, as its size varies.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Utf8String(c.a) < Utf8String(c.b), c.sign < 0);
    EXPECT_EQ(Utf8String(c.a) == Utf8String(c.b), c.sign == 0);
  }
  EXPECT_EQ(Utf8String("a").Compare(Utf8String("b")), -1);
  // C3 is -61 as a signed byte, so the difference is 97 + 61 = 158.
  EXPECT_EQ(Utf8String("a").Compare(Utf8String("\xC3")), 158);
}

TEST(Utf8StringCompare, OrdersSortedMapKeys) {
  std::map<Utf8String, int> m{{"b", 1}, {"\xC3\xA9", 2}, {"a", 3}, {"ab", 4}};
  std::string order;
  for (const auto& [key, value] : m)
    order += std::to_string(value);
  EXPECT_EQ(order, "2341");
}

TEST(Utf8StringCompare, EqualityWithBytesAndLengths) {
  // The explicit length keeps the inner zero. Compare stops there and reports 0 although the
  // strings are unequal.
  Utf8String withZero("ab\0c", 4);
  EXPECT_FALSE(withZero == Utf8String("ab"));  // lengths differ
  EXPECT_TRUE(withZero == "ab");               // stops at the first zero byte
  EXPECT_EQ(withZero.Compare(Utf8String("ab")), 0);
  EXPECT_TRUE(Utf8String("xy") != "xz");
}

TEST(CompareBytesN, StopsAtCountOrSharedZero) {
  EXPECT_EQ(CompareBytesN("abcX", "abcY", 3), 0);
  EXPECT_LT(CompareBytesN("abcX", "abcY", 4), 0);
  EXPECT_EQ(CompareBytesN("ab\0x", "ab\0y", 10), 0);
  EXPECT_LT(CompareBytesN("\xC3", "a", 1), 0);
}

}  // namespace
}  // namespace orvyn::foundation
