/*
 * Checks how text is cut into tokens and how a cursor then moves over them. Each case builds a
 * tokenizer from a text, has it split, and compares the drained tokens with a list.
 * ConfigTokenizer follows the rules of configuration files, BraceListTokenizer reads lists in
 * braces, and PrefixedKeyTokenizer keeps the keys and values of one prefix. The last two are
 * driven through the same base interface, so splitting has to come before reading for all three.
 */
#include "foundation/config/config_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/brace_list_tokenizer.h"
#include "foundation/config/prefixed_key_tokenizer.h"

namespace orvyn::foundation {
namespace {

std::vector<std::string> TokensOf(ConfigTokenizer& tokenizer) {
  tokenizer.Split();
  std::vector<std::string> tokens;
  // Must ask HasMore and not look for an empty token: a pair of quotes with nothing between them
  // is a real token that is empty.
  while (tokenizer.HasMore())
    tokens.emplace_back(tokenizer.Next().CStr());
  return tokens;
}

std::vector<std::string> Split(const char* text) {
  ConfigTokenizer tokenizer(Utf8String(text), 100);
  return TokensOf(tokenizer);
}

using Tokens = std::vector<std::string>;

TEST(ConfigTokenizer, SplitsByTheTokenRules) {
  // A '<' or a quote counts only at the start of a token, so a>b stays whole. A quote that is
  // never closed costs the text up to the next separator: of "open rest of line only open is lost.
  struct Case {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"", {}},
      {" \t\r\n", {}},
      {"Version\t2\r\nLanguage\t1\r\n", {"Version", "2", "Language", "1"}},
      {"\r\n<HALCYON Boot Config File>\r\n", {"<HALCYON Boot Config File>"}},
      {"<a\r\nb>c", {"<a\r\nb>", "c"}},  // runs across lines to the '>'
      {"Name\t\"two words\"\r\n", {"Name", "two words"}},
      {"Name\t\"\"\r\nNext", {"Name", "", "Next"}},
      {"\"a\tb\"x y", {"a\tb", "x", "y"}},
      {"<Version\r\nVersion\t2", {"Version", "2"}},  // unclosed '<': dropped to the separator
      {"x <abc", {"x"}},                             // and no separator after it: the end
      {"A \"open rest of line\r\nB 1", {"A", "rest", "of", "line", "B", "1"}},
      {"A \"open", {"A"}},
      {"a>b \"c\"d", {"a>b", "c", "d"}},
      {"\xC3\xA9t\xC3\xA9 \"\xE2\x82\xAC 1\"", {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC 1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.text), c.expected) << c.text;
  }
}

TEST(ConfigTokenizer, CursorNumbersAndStepBack) {
  ConfigTokenizer tokenizer(Utf8String("010 0x2 -1 abc 0.55"), 100);
  tokenizer.Split();
  EXPECT_EQ(tokenizer.GetCount(), 5u);
  EXPECT_EQ(tokenizer.NextUint(), 8u);
  EXPECT_EQ(tokenizer.NextUint(), 2u);
  // -1 wraps to the largest 32-bit number, and text without digits reads as 0 with no sign of
  // failure.
  EXPECT_EQ(tokenizer.NextUint(), 4294967295u);
  EXPECT_EQ(tokenizer.NextUint(), 0u);
  EXPECT_FLOAT_EQ(tokenizer.NextFloat(), 0.55f);
  EXPECT_FALSE(tokenizer.HasMore());
  EXPECT_TRUE(tokenizer.Next().IsEmpty());  // past the end: an empty token, cursor unmoved
  EXPECT_EQ(tokenizer.GetPosition(), 5u);
  tokenizer.StepBack();
  EXPECT_STREQ(tokenizer.Next().CStr(), "0.55");
  tokenizer.Seek(0);
  // Stepping back at the start leaves the cursor at 0.
  tokenizer.StepBack();
  EXPECT_EQ(tokenizer.GetPosition(), 0u);
  tokenizer.Destroy();
  EXPECT_EQ(tokenizer.GetCount(), 0u);
}

TEST(BraceListTokenizer, ReadsGroupsBetweenTheBraces) {
  // The brace must be the first character, or there are no tokens. Commas, dashes and blanks all
  // separate, and several in a row give no empty token. The closing brace is only another
  // separator, so b after it still counts.
  struct Case {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"{00000000-0000-0000-0000000000000000}", {"00000000", "0000", "0000", "0000000000000000"}},
      {"{0,0, 0}", {"0", "0", "0"}},
      {"{}", {}},
      {"{ , - }", {}},
      {"no brace {1,2}", {}},
      {"{a}b", {"a", "b"}},
  };
  for (const Case& c : cases) {
    BraceListTokenizer tokenizer(Utf8String(c.text), 100);
    EXPECT_EQ(TokensOf(tokenizer), c.expected) << c.text;
  }
}

TEST(PrefixedKeyTokenizer, TakesKeyAndValueOfMatchingWordsOnly) {
  // The prefix and its dot are cut off the key. Blanks and equals signs between key and value are
  // skipped in any number, and words without the prefix are ignored. A key without a value gives
  // no token, so the result always consists of pairs.
  struct Case {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"DEV.TestSID = 5 SYS.Region = 2", {"TestSID", "5"}},
      {"DEV.A=1\nDEV.B = two\nXYZ.C = 3", {"A", "1", "B", "two"}},
      {"DEV.Name   ==   value rest", {"Name", "value"}},
      {"DEV.Dangling =", {}},
      {"DE", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    PrefixedKeyTokenizer tokenizer(Utf8String(c.text), "DEV", 100);
    EXPECT_EQ(TokensOf(tokenizer), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace orvyn::foundation
