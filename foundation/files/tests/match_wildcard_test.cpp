#include <gtest/gtest.h>

#include "foundation/files/match_wildcard.h"

namespace orvyn::foundation {
namespace {

TEST(MatchWildcard, MatchesWholeTextsByteForByte) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"abc", "a?c", true},
      {"abc", "a*", true},
      {"abc", "*", true},
      {"abc", "A*", false},          // case matters
      {"", "*", true},
      {"", "?", false},
      {"", "", true},
      {"a", "", false},
      {"abc", "abc", true},
      {"abc", "ab", false},          // the whole text
      {"abc", "abcd", false},
      {"a/b/c.txt", "*.txt", true},  // '*' crosses separators
      {"a/b/c.txt", "a*c.txt", true},
      {"x.txt.bak", "*.txt", false},
      {"aaab", "*a*b", true},
      {"abab", "*ab", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*x", false},
      {"\xC3\xA9", "?", false},      // '?' is one byte, not one character
      {"\xC3\xA9", "??", true},
      {"**", "\\*\\*", false},       // no escapes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
  }
}

TEST(MatchWildcard, ManyStarsStayFast) {
  std::string text(20000, 'a');
  std::string pattern;
  for (int i = 0; i < 200; ++i) pattern += "*a";
  pattern += "*b";
  EXPECT_FALSE(MatchWildcard(Utf8String(text.c_str()), Utf8String(pattern.c_str())));
}

}  // namespace
}  // namespace orvyn::foundation
