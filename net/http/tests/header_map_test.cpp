/*
 * Checks the header map and the table of standard names without any network. Blocks of header text
 * go through Parse and are compared as whole maps, so an extra entry fails a case just as a
 * lacking one does. The other tests cover exact look-up, single lines and insertion, and the
 * spelling of the table that FindStandard is asked by.
 */
#include <gtest/gtest.h>

#include "net/http/http_header_map.h"
#include "net/http/http_standard_header.h"

namespace orvyn::net {
namespace {

using Pairs = std::map<std::string, std::string>;

TEST(HttpHeaderMap, ParsesTableOfBlocks) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    Pairs pairs;
    std::uint64_t length;
  };
  // The length counts every byte up to and including the empty line, skipped lines too. For "two
  // lines" that is 22 + 26 + 2 = 50; for "bare LF refused" the dropped line still adds its 8 bytes
  // to 6 + 2, giving 16.
  const Case cases[] = {
      {"two lines",
       "Content-Length: 1234\r\nContent-Type: text/plain\r\n\r\n",
       true,
       {{"Content-Length", "1234"}, {"Content-Type", "text/plain"}},
       50},
      {"only the empty line", "\r\n\r\n", true, {}, 4},
      {"first value wins", "A: 1\r\nA: 2\r\n\r\n", true, {{"A", "1"}}, 14},
      {"blanks and tabs after the colon",
       "A:x\r\nB: \t x\r\nC: x  \r\n\r\n",
       true,
       {{"A", "x"}, {"B", "x"}, {"C", "x  "}},
       23},
      {"name kept as sent", "content-length: 5\r\n\r\n", true, {{"content-length", "5"}}, 21},
      {"line without colon skipped", "Broken line\r\nB: 2\r\n\r\n", true, {{"B", "2"}}, 21},
      {"bare LF refused", "A: x\ny\r\nB: 2\r\n\r\n", true, {{"B", "2"}}, 16},
      {"empty value", "A:\r\n\r\n", true, {{"A", ""}}, 6},
      {"text after the block ignored", "A: 1\r\n\r\nB: 2\r\n\r\n", true, {{"A", "1"}}, 8},
      {"no empty line", "A: 1\r\n", false, {}, 0},
      {"nothing", "", false, {}, 0},
  };
  for (const auto& c : cases) {
    HttpHeaderMap map;
    EXPECT_EQ(map.Parse(c.text), c.ok) << c.name;
    EXPECT_EQ(map.GetHeaders(), c.pairs) << c.name;
    EXPECT_EQ(map.GetBlockLength(), c.length) << c.name;
  }
}

TEST(HttpHeaderMap, LookupIsExactAndCaseSensitive) {
  HttpHeaderMap map("Content-Length: 1234\r\ncontent-type: text/plain\r\n\r\n");
  // The marker text shows that a failed look-up leaves the output as it was.
  std::string value = "untouched";
  EXPECT_TRUE(map.FindStandard(HTTP_HEADER_CONTENT_LENGTH, value));
  EXPECT_EQ(value, "1234");
  value = "untouched";
  EXPECT_FALSE(map.FindStandard(HTTP_HEADER_CONTENT_TYPE, value));  // sent in lower case
  EXPECT_EQ(value, "untouched");
  EXPECT_FALSE(map.Find("Content-Length ", value));
  // 47 is one past the last index and -1 one below the first.
  EXPECT_FALSE(map.FindStandard(47, value));
  EXPECT_FALSE(map.FindStandard(-1, value));
}

TEST(HttpHeaderMap, AddLineAndInsertRefuseWhatTheyMust) {
  HttpHeaderMap map;
  map.AddLine("X-Patch-Module: \tboot");
  map.AddLine("");
  map.AddLine("no colon");
  map.AddLine(": empty name");
  map.AddLine("X-Patch-Module: second");
  // A line break inside a name or value would start a header line of its own, so both are refused.
  EXPECT_FALSE(map.Insert("X-Evil", "a\r\nSet-Cookie: b"));
  EXPECT_FALSE(map.Insert("X\nEvil", "a"));
  EXPECT_TRUE(map.Insert("X-Fine", "ok"));
  EXPECT_EQ(map.GetHeaders(), (Pairs{{"X-Patch-Module", "boot"}, {"X-Fine", "ok"}}));
  map.Clear();
  EXPECT_TRUE(map.GetHeaders().empty());
  EXPECT_EQ(map.GetBlockLength(), 0u);
}

TEST(HttpStandardHeader, TableIsSpelledExactly) {
  // Both ends of the table are checked, with the two indexes that have named constants.
  EXPECT_STREQ(HttpStandardHeaderName(0), "Accept");
  EXPECT_STREQ(HttpStandardHeaderName(17), "TE");
  EXPECT_STREQ(HttpStandardHeaderName(22), "Content-Length");
  EXPECT_STREQ(HttpStandardHeaderName(26), "Content-Type");
  EXPECT_STREQ(HttpStandardHeaderName(37), "WWW-Authenticate");
  EXPECT_STREQ(HttpStandardHeaderName(46), "Warning");
  EXPECT_EQ(HttpStandardHeaderName(47), nullptr);
}

}  // namespace
}  // namespace orvyn::net
