// Cutting page commands into tokens and reading numbers from them.
#include <gtest/gtest.h>

#include "launcher/window/page_tokens.h"

namespace orvyn::launcher {
namespace {

// The table shows the separator rules by example. A run of commas counts as one separator and
// leading commas vanish, yet a trailing comma leaves an empty last token. Spaces and equals signs
// split "config", while "link" keeps its equals signs so that a query string survives. After "ng"
// and an error code, the rest stays one token with its commas, less its leading space.
TEST(PageTokens, SeparatorsLinksAndErrorTexts) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> tokens;
  };
  const Case cases[] = {
      {u"startPlay", {u"startPlay"}},
      {u"a,,b", {u"a", u"b"}},
      {u",,a", {u"a"}},
      {u"a,", {u"a", u""}},
      {u"", {u""}},
      {u"config lang=fr region=3", {u"config", u"lang", u"fr", u"region", u"3"}},
      {u"config,lang,fr,region,3", {u"config", u"lang", u"fr", u"region", u"3"}},
      {u"link,a=b c", {u"link", u"a=b", u"c"}},
      {u"link,https://x/?a=1&b=2", {u"link", u"https://x/?a=1&b=2"}},
      {u"login,,ok", {u"login", u"ok"}},
      {u"login,x,ng,err,Sign-in failed, try later",
       {u"login", u"x", u"ng", u"err", u"Sign-in failed, try later"}},
      {u"login,x,ng,err, a=b,c d", {u"login", u"x", u"ng", u"err", u"a=b,c d"}},
      {u"eulaExOk,1,3", {u"eulaExOk", u"1", u"3"}},
      {u"received,9", {u"received", u"9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenizePageCommand(c.text), c.tokens) << std::string(c.text.begin(), c.text.end());
  }
}

// The command name and 200 numbers offer 201 tokens, so the list has to stop at the limit. A token
// of 5,000 characters is cut, not refused: it still counts as the second token.
TEST(PageTokens, TokensPastTheHundredAndTwentyEighthAndPastTheirLengthAreDropped) {
  std::u16string text = u"eulaExOk";
  for (int i = 1; i <= 200; ++i)
    text += u"," + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
  const auto tokens = TokenizePageCommand(text);
  EXPECT_EQ(tokens.size(), PAGE_TOKEN_LIMIT);
  const auto longToken = TokenizePageCommand(u"x," + std::u16string(5000, u'a'));
  ASSERT_EQ(longToken.size(), 2u);
  EXPECT_EQ(longToken[1].size(), PAGE_TOKEN_CHARS);
}

// Reading stops at the first character that is not a digit, so "12ab" gives 12 and a text without
// digits gives 0. Values beyond 32 bits stick at the nearest limit instead of wrapping.
TEST(PageTokens, NumbersReadLikeDecimalPrefixes) {
  struct Case {
    std::u16string token;
    int32_t value;
  };
  const Case cases[] = {
      {u"9", 9},
      {u"x", 0},
      {u"", 0},
      {u"12ab", 12},
      {u"-3", -3},
      {u"+7", 7},
      {u" 5", 5},
      {u"99999999999", 2147483647},
      {u"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageTokenNumber(c.token), c.value) << std::string(c.token.begin(), c.token.end());
}

}  // namespace
}  // namespace orvyn::launcher
