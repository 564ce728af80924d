/*
 * Runs the star matcher and the two splitters over tables of small inputs. Both splitters go
 * through one helper that hands them a vector already holding an element, so each comparison also
 * proves that they append and leave earlier content alone. The tables contrast the two: one keeps
 * empty pieces, the other drops them and honours quotes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/text/star_pattern.h"
#include "foundation/text/text_split.h"

namespace orvyn::foundation {
namespace {

// A match has to cover the whole text, so "a" fails against an empty pattern. The question mark is
// an ordinary character and letter case counts.
TEST(MatchStarPattern, Cases) {
  struct Case {
    const char* text;
    const char* pattern;
    bool expected;
  };
  const Case cases[] = {
      {"", "", true},          {"a", "", false},        {"", "*", true},
      {"anything", "*", true}, {"axb", "*a*b*", true},  {"abxc", "ab*c", true},
      {"abbc", "a*c", true},   {"aaab", "*aab", false}, {"abcbd", "a*bd", true},
      {"ab", "a?", false},     {"a?", "a?", true},      {"ABC", "abc", false},
      {"aab", "*aab", true},   {"xaab", "*aab", true},  {"", "a*", false},
      {"abc", "abc*", true},   {"abc", "abcd*", false}, {"mississippi", "*sip*", true},
      {"abc", "**c", false},   {"ab", "a*b*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchStarPattern(c.text, c.pattern), c.expected) << c.text << " ~ " << c.pattern;
  }
}

// The flag picks the splitter; the leading "kept" element must come back untouched at index 0.
std::vector<Utf8String> Split(bool tokens, const char* text, const char* delimiters) {
  std::vector<Utf8String> out{Utf8String("kept")};
  if (tokens) {
    SplitTokens(Utf8String(text), Utf8String(delimiters), out);
  } else {
    SplitByAnyOf(Utf8String(text), Utf8String(delimiters), out);
  }
  return out;
}

// Each delimiter ends a piece, so n delimiters give n + 1 pieces and an empty text gives one empty
// piece. Delimiters are whole characters: splitting at the single bytes of é would put an extra
// empty piece between x and y.
TEST(Split, ByAnyOfKeepsEmptyPieces) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<Utf8String> expected;  // after the element that was already there
  };
  const std::vector<Case> cases = {
      {"a,,b", ",", {"a", "", "b"}},
      {"", ",", {""}},
      {"a,", ",", {"a", ""}},
      {",a", ",", {"", "a"}},
      {"a;b,c", ",;", {"a", "b", "c"}},
      {"whole", "", {"whole"}},
      {"x\xC3\xA9y\xC3\xA9z", "\xC3\xA9", {"x", "y", "z"}},
  };
  for (const Case& c : cases) {
    std::vector<Utf8String> expected{Utf8String("kept")};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Split(false, c.text, c.delimiters), expected) << c.text;
  }
}

// Runs of delimiters count as one, so a blank text adds nothing. In the quoted cases the quote is
// itself listed as a delimiter, and an unclosed one runs to the end of the text.
TEST(Split, TokensWithQuotes) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<Utf8String> expected;
  };
  const std::vector<Case> cases = {
      {"x 'a b' y", " '", {"x", "a b", "y"}},
      {"  lead  trail  ", " ", {"lead", "trail"}},
      {"", " ", {}},
      {"   ", " ", {}},
      {"one", " ", {"one"}},
      {"a 'open end", " '", {"a", "open end"}},
      {"no delimiters here", "", {"no delimiters here"}},
  };
  for (const Case& c : cases) {
    std::vector<Utf8String> expected{Utf8String("kept")};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Split(true, c.text, c.delimiters), expected) << c.text;
  }
}

}  // namespace
}  // namespace orvyn::foundation
