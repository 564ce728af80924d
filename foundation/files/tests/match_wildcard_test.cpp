#include <gtest/gtest.h>

#include "foundation/files/match_wildcard.h"
#include "foundation/files/native_path.h"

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
      {"abc", "A*", false},  // case matters
      {"", "*", true},
      {"", "?", false},
      {"", "", true},
      {"a", "", false},
      {"abc", "abc", true},
      {"abc", "ab", false},  // the whole text
      {"abc", "abcd", false},
      {"a/b/c.txt", "*.txt", true},  // '*' crosses separators
      {"a/b/c.txt", "a*c.txt", true},
      {"x.txt.bak", "*.txt", false},
      {"aaab", "*a*b", true},
      {"abab", "*ab", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*x", false},
      {"\xC3\xA9", "?", false},  // '?' is one byte, not one character
      {"\xC3\xA9", "??", true},
      {"**", "\\*\\*", false},  // no escapes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
  }
}

TEST(MatchWildcard, ManyStarsStayFast) {
  std::string text(20000, 'a');
  std::string pattern;
  for (int i = 0; i < 200; ++i)
    pattern += "*a";
  pattern += "*b";
  EXPECT_FALSE(MatchWildcard(Utf8String(text.c_str()), Utf8String(pattern.c_str())));
}

// Folder searches match names as the system's own search does: ASCII letters without case, '?'
// for one character, "*.*" for every name.
TEST(FolderSearchPattern, MatchesNamesWithoutCaseAndByCharacter) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"Data.INDEX", "*.index", true},
      {"data.index", "DATA.*", true},
      {"README", "*.*", true},  // no dot needed
      {"a.b", "*.*", true},
      {"\xC3\xA9.txt", "?.txt", true},  // one character of two bytes
      {"\xC3\xA9.txt", "??.txt", false},
      {"\xC3\x89", "\xC3\xA9", false},  // only ASCII letters fold
      {"x.index.bak", "*.index", false},
      {"ab", "a?b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files_detail::MatchSearchPattern(c.name, c.pattern), c.matches)
        << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace orvyn::foundation
