#include "platform/process/command_line.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheQuotingAndBackslashRules) {
  struct Case {
    const char* line;
    Args expected;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"prog", {"prog"}},
      {"prog a  b\tc", {"prog", "a", "b", "c"}},
      {"\"abc\" d e", {"abc", "d", "e"}},
      // The program name never treats a backslash as an escape.
      {"\"C:\\Program Files\\x.exe\" arg", {"C:\\Program Files\\x.exe", "arg"}},
      {"\"/opt/a b/prog\" \"two words\"", {"/opt/a b/prog", "two words"}},
      {"pro\"g nam\"e x", {"prog name", "x"}},
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      // "" inside quotes is one literal quote and the quotes go on.
      {"p a\"b\"\" c d", {"p", "ab\" c d"}},
      {"p \"\" x", {"p", "", "x"}},
      {"p \"unclosed quote", {"p", "unclosed quote"}},
      {"p trailing\\", {"p", "trailing\\"}},
      {"p -userpath=\"C:/My Games/x\" -issteam", {"p", "-userpath=C:/My Games/x", "-issteam"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitCommandLine(std::string_view(c.line)), c.expected) << c.line;
}

TEST(SplitCommandLine, ReadsWideLinesTheSameWay) {
  EXPECT_EQ(SplitCommandLine(Utf16View(u"\"/opt/\u00e9 x/prog\" \"//enc oded\"")),
            (Args{"/opt/\xC3\xA9 x/prog", "//enc oded"}));
}

TEST(SplitArguments, ReadsTheFirstArgumentByTheArgumentRules) {
  EXPECT_EQ(SplitArguments("a\\\"b \"c d\""), (Args{"a\"b", "c d"}));
  EXPECT_EQ(SplitArguments("  "), Args{});
  EXPECT_EQ(SplitArguments("//AbC=="), Args{"//AbC=="});
}

}  // namespace
}  // namespace orvyn::platform
