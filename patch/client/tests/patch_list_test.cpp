/*
 * Feeds hand-written multipart bodies to the patch list parser and checks the entries that come
 * out, then tests the number reader, the type names and the line formatter directly. Bodies use
 * the boundary "b", so "--b" is the delimiter, and are put together from kHead and Line. Together
 * the tables fix how lenient the parser is: which bodies are refused and how uneven lines are
 * still read.
 */
#include "patch/client/patch_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvyn::patch {
namespace {

// Only the size, the URL and the line ending vary; the seven fields between are fixed, which gives
// the eight tabs of a regular line.
std::string Line(const std::string& size, const std::string& url,
                 const std::string& ending = "\r\n") {
  return size + "\t20\t1\t2\t2012.02.01.0000.0000\tnote\t4096\tabc,def\t" + url + ending;
}

// The empty line at the end is what the parser looks for to find where the content begins.
const std::string kHead = "Content-Type: application/octet-stream\r\n\r\n";

struct ListCase {
  const char* name;
  std::string body;
  bool parsed;
  std::vector<std::string> urls;
};

TEST(PatchListTest, BodiesGiveTheEntriesOfTheFirstPartOnly) {
  // A part exists only between two places: the start of the body or an opening delimiter, and a
  // later delimiter. That is why a lone opening delimiter fails, while text before the first
  // delimiter counts as the part. Without a header block three bytes are dropped, so "xyz"
  // vanishes and the size field starts right after it. The two-byte part "ab" is too short for
  // that.
  const std::vector<ListCase> cases = {
      {"one part, two lines",
       "--b\r\n" + kHead + Line("10", "u1") + Line("11", "u2") + "\r\n--b--\r\n",
       true,
       {"u1", "u2"}},
      {"headers and an empty line only", "--b\r\n" + kHead + "\r\n--b--\r\n", true, {}},
      {"two parts",
       "--b\r\n" + kHead + Line("1", "first") + "--b\r\n" + kHead + Line("2", "second") +
           "--b--\r\n",
       true,
       {"first"}},
      {"lines ending in LF",
       "--b\r\n" + kHead + Line("1", "a", "\n") + Line("2", "b", "\n") + "--b--",
       true,
       {"a", "b"}},
      {"last line without an ending",
       "--b\r\n" + kHead + Line("1", "tail", "") + "--b--",
       true,
       {"tail"}},
      {"text before the first delimiter is the part",
       "xyz" + Line("1", "front") + "--b--",
       true,
       {"front"}},
      {"no delimiter", kHead + Line("1", "a"), false, {}},
      {"only the opening delimiter", "--b\r\n" + kHead + Line("1", "a"), false, {}},
      {"part too short for a body", "--b\r\nab--b--", false, {}},
      {"part without a header block starts at its fourth byte",
       "--b\r\nxyz" + Line("1", "q") + "--b",
       true,
       {"q"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VersionCheckResult result;
    EXPECT_EQ(ParseMultipartPatchList(c.body, "b", result), c.parsed);
    std::vector<std::string> urls;
    for (const auto& entry : result.patchList)
      urls.emplace_back(entry.url.CStr());
    // Compares the whole list, so order and number of entries are checked as well; a refused body
    // must add none.
    EXPECT_EQ(urls, c.urls);
  }
}

TEST(PatchListTest, FieldsOfOneLine) {
  VersionCheckResult result;
  // A space inside a field is kept, because only tabs separate fields.
  const std::string body = "--b\r\n" + kHead +
                           "1234\t99\t3\t4\t2013.05.06.0000.0001\tfree "
                           "text\t1048576\t0a1b,2c3d\thttp://h/g/ver/D1.patch\r\n--b--";
  ASSERT_TRUE(ParseMultipartPatchList(body, "b", result));
  ASSERT_EQ(result.patchList.size(), 1u);
  const auto& e = result.patchList[0];
  EXPECT_EQ(e.patchSize, 1234u);
  EXPECT_EQ(e.spaceBytes, 99u);
  EXPECT_EQ(e.spaceUnitsA, 3u);
  EXPECT_EQ(e.spaceUnitsB, 4u);
  EXPECT_STREQ(e.versionName.CStr(), "2013.05.06.0000.0001");
  EXPECT_STREQ(e.text.CStr(), "free text");
  EXPECT_EQ(e.hashBlockSize, 1048576u);
  EXPECT_STREQ(e.hashList.CStr(), "0a1b,2c3d");
  EXPECT_STREQ(e.url.CStr(), "http://h/g/ver/D1.patch");
}

TEST(PatchListTest, OddLines) {
  struct Case {
    const char* name;
    std::string line;
    std::uint64_t size;
    const char* version;
    const char* url;
  };
  // The last piece is the URL whatever the tab count. In the CR row the line is cut to four
  // numbers and "v", so "v" ends up as the URL and the version stays empty. Numbers stop at the
  // first non-digit, which turns "42abc" into 42 and "abc" into 0.
  const std::vector<Case> cases = {
      {"ten pieces: the ninth dropped, the tenth the URL", "1\t2\t3\t4\tv\tt\t6\th\tdropped\turl",
       1, "v", "url"},
      {"digits then letters", "42abc\t\t\t\t\t\t\t\tu", 42, "", "u"},
      {"letters only", "abc\t\t\t\t\t\t\t\tu", 0, "", "u"},
      {"no tab: all URL", "just-a-url", 0, "", "just-a-url"},
      {"a CR in the middle cuts the line", "7\t\t\t\tv\r\tt\t\t\tu", 7, "", "v"},
      {"leading blanks before a number", "  15\t\t\t\tv2\t\t\t\tx", 15, "v2", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VersionCheckResult result;
    ASSERT_TRUE(ParseMultipartPatchList("--b\r\n" + kHead + c.line + "\n--b", "b", result));
    ASSERT_EQ(result.patchList.size(), 1u);
    EXPECT_EQ(result.patchList[0].patchSize, c.size);
    EXPECT_STREQ(result.patchList[0].versionName.CStr(), c.version);
    EXPECT_STREQ(result.patchList[0].url.CStr(), c.url);
  }
}

TEST(PatchListTest, EntriesAreAppended) {
  VersionCheckResult result;
  // An entry already in the list must survive, so two are expected afterwards.
  result.patchList.emplace_back();
  ASSERT_TRUE(ParseMultipartPatchList("--b\r\n" + kHead + Line("1", "new") + "--b", "b", result));
  EXPECT_EQ(result.patchList.size(), 2u);
}

TEST(PatchListTest, HugeNumbersSaturate) {
  EXPECT_EQ(ReadUnsignedDecimal("99999999999999999999999"), UINT64_MAX);
  EXPECT_EQ(ReadUnsignedDecimal("18446744073709551615"), UINT64_MAX);
  // One below the maximum must come out exact, which shows that saturation does not set in too
  // early.
  EXPECT_EQ(ReadUnsignedDecimal("18446744073709551614"), UINT64_MAX - 1);
}

TEST(PatchListTest, PatchTypeNames) {
  // The match is exact: other letter case or a trailing space gives -1.
  const std::vector<std::pair<const char*, int>> cases = {
      {"ZiPatch", 0},  {"RTPatch", 1},   {"VcdPatch", 2}, {"zipatch", -1},
      {"ZIPATCH", -1}, {"ZiPatch ", -1}, {"", -1}};
  for (const auto& [name, type] : cases)
    EXPECT_EQ(ParsePatchType(name), type) << name;
}

TEST(PatchListTest, FormattedLineParsesBack) {
  // The text field is left empty on purpose of position: two adjacent tabs still count as a field,
  // so the block size, hash list and URL after it stay in place.
  PatchListEntry entry;
  entry.url = "https://h/a/b.patch";
  entry.patchSize = 5;
  entry.versionName = "v";
  entry.hashBlockSize = 8;
  entry.hashList = "ab";
  VersionCheckResult result;
  ASSERT_TRUE(
      ParseMultipartPatchList("--b\r\n" + kHead + FormatPatchListLine(entry) + "--b", "b", result));
  ASSERT_EQ(result.patchList.size(), 1u);
  EXPECT_EQ(result.patchList[0].patchSize, 5u);
  EXPECT_EQ(result.patchList[0].hashBlockSize, 8u);
  EXPECT_STREQ(result.patchList[0].url.CStr(), "https://h/a/b.patch");
}

}  // namespace
}  // namespace orvyn::patch
