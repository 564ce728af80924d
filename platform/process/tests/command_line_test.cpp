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

// A unit that is no text (a lone surrogate half) stays in its argument as bytes that are no UTF-8
// either, never as a replacement character: the argument's readers refuse it rather than read
// another folder.
TEST(SplitCommandLine, KeepsAnUnpairedSurrogateAsBytesThatAreNoText) {
  const Utf16String line =
      Utf16String(u"prog \"-userpath=C:/u/a") + char16_t(0xD800) + u"b\" x" + char16_t(0xDC00);
  EXPECT_EQ(SplitCommandLine(Utf16View(line)), (Args{"prog",
                                                     "-userpath=C:/u/a\xED\xA0\x80"
                                                     "b",
                                                     "x\xED\xB0\x80"}));
}

TEST(SplitArguments, ReadsTheFirstArgumentByTheArgumentRules) {
  EXPECT_EQ(SplitArguments("a\\\"b \"c d\""), (Args{"a\"b", "c d"}));
  EXPECT_EQ(SplitArguments("  "), Args{});
  EXPECT_EQ(SplitArguments("//AbC=="), Args{"//AbC=="});
}

TEST(JoinCommandLine, IsReadBackAsTheSameArguments) {
  const Args cases[] = {
      {"prog"},
      {"C:\\Program Files\\x.exe", "arg"},
      {"p", "", "two words", "tab\there"},
      {"p", "a\"b", "\"", "\"\""},
      {"p", "trailing\\", "trailing space\\ ", "a\\\\\"b", "C:\\dir\\", "\\\\server\\share"},
      {"p", "-userpath=C:/My Games/x", "//AbC==", "\xC3\xA9 x"},
  };
  for (const Args& argv : cases)
    EXPECT_EQ(SplitCommandLine(std::string_view(JoinCommandLine(argv))), argv)
        << JoinCommandLine(argv);
}

TEST(JoinCommandLine, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(JoinCommandLine({"C:\\a b\\p.exe", "x", "y z", "a\\b"}),
            "\"C:\\a b\\p.exe\" x \"y z\" a\\b");
  EXPECT_EQ(JoinCommandLine({"p", "a \\\"b\\"}), "p \"a \\\\\\\"b\\\\\"");
  EXPECT_EQ(JoinCommandLine({"p\"q", "x"}), "");
  EXPECT_EQ(JoinCommandLine({}), "");
}

}  // namespace
}  // namespace orvyn::platform
