/*
 * Pins down how patch lists are read, from single lines and quoted fields up to whole boot and
 * game lists. Boot lists are taken line by line without a path check, while game lists carry an
 * optional version header and must keep their paths inside the folders given by the rules. The
 * game list tests use real folders on disk, because a link there can lead a path out of its
 * folder. A refused game list yields an error code and no entries.
 */
#include "updater/core/patch_install_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/utf8_path.h"
#include "updater/core/tests/scratch_folder.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

using testing::ScratchFolder;

std::vector<std::string> Lines(std::string_view bytes) {
  ListByteCursor cursor(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (ReadListLine(cursor, line))
    lines.push_back(line);
  return lines;
}

// One CR directly before the LF belongs to the line end; a second CR, or one at the end of the
// text without an LF, stays in the line. Empty lines are kept, and a last line needs no LF.
TEST(ReadListLine, EndsLinesAtLfAndSkipsNul) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines("a\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\n\n\nb\n"), (V{"a", "", "", "b"}));
  // The explicit length keeps the NULs in the view. The one after the LF makes no line of its own.
  EXPECT_EQ(Lines(std::string_view("x\0y\n\0", 5)), (V{"xy"}));
  EXPECT_EQ(Lines("a\r\r\nb\r"), (V{"a\r", "b\r"}));
  EXPECT_EQ(Lines(""), V{});
}

TEST(ParseQuotedListField, FindsTheQuotedKeyOnlyInVersionTwo) {
  const std::string line = R"(x "ver_file=/g/orvyngame.ver" "ver_name=2019.1" y)";
  std::string out;
  EXPECT_TRUE(ParseQuotedListField(line, "ver_name", 2, out));
  EXPECT_EQ(out, "2019.1");
  EXPECT_TRUE(ParseQuotedListField(line, "ver_file", 2, out));
  EXPECT_EQ(out, "/g/orvyngame.ver");
  // The same line and key succeed with version 2, so the version alone causes the refusal.
  EXPECT_FALSE(ParseQuotedListField(line, "ver_name", 1, out));
  EXPECT_FALSE(ParseQuotedListField(line, "patch_file", 2, out));
  EXPECT_FALSE(ParseQuotedListField(R"("patch_file=/unclosed)", "patch_file", 2, out));
  // An empty value is found and is empty, unlike a missing key or an unclosed quote, which return
  // false.
  EXPECT_TRUE(ParseQuotedListField(R"("ver_name=")", "ver_name", 2, out));
  EXPECT_EQ(out, "");
}

std::vector<std::string> BootEntries(std::string_view bytes) {
  std::vector<std::string> out;
  for (const PatchInstallListEntry& entry : ReadBootPatchList(bytes))
    out.push_back(entry.patch_file.CStr());
  return out;
}

TEST(BootPatchList, EveryLineIsAnEntry) {
  using V = std::vector<std::string>;
  EXPECT_EQ(BootEntries("/d/a.patch\r\n/d/b.patch\r\n"), (V{"/d/a.patch", "/d/b.patch"}));
  EXPECT_EQ(BootEntries("/d/a.patch\n\n/d/b.patch"), (V{"/d/a.patch", "", "/d/b.patch"}));
  EXPECT_EQ(BootEntries(""), V{});
  // Text after a NUL is not part of the entry: the result is "/d/a", where ReadListLine, which
  // skips the NUL, would give "/d/ax".
  EXPECT_EQ(BootEntries(std::string_view("/d/a\0x\n", 7)), (V{"/d/a"}));
  // A line longer than the 1,023 bytes one read takes becomes several entries.
  const std::string longLine(1500, 'p');
  // The 1,500 characters split into 1,023 and 477.
  EXPECT_EQ(BootEntries(longLine + "\n"), (V{longLine.substr(0, 1023), longLine.substr(1023)}));
  // The first read is full before it reaches the LF, so the LF left over becomes an empty second
  // entry.
  EXPECT_EQ(BootEntries(std::string(1023, 'q') + "\n"), (V{std::string(1023, 'q'), ""}));
}

// "D2019.03.12.0000.0001" has 21 characters before the extension, and the last 20 are the version,
// which drops the D. A shorter file name is taken whole, and an extension other than .patch is cut
// off as well.
TEST(BootPatchVersionName, TwentyCharactersInFrontOfDotPatch) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/dl/boot/D2019.03.12.0000.0001.patch", "2019.03.12.0000.0001"},
      {"D2019.03.12.0000.0001.patch", "2019.03.12.0000.0001"},
      {"/a-very-long-folder-name/short.patch", "short"},  // never reaches into the folder
      {"/dl/x.patch", "x"},
      {"/dl/nopatch.bin", "nopatch"},
      {"/dl/noextension", "noextension"},
      {"", ""},
  };
  for (const auto& [path, name] : cases)
    EXPECT_EQ(BootPatchVersionName(Utf8String(path.c_str())), name.c_str()) << path;
}

// Game and downloads folders lie side by side under one scratch root, so a path can be inside one
// and outside the other.
class GamePatchListTest : public ::testing::Test {
 protected:
  GamePatchListTest() {
    m_rules.targetFolder = Utf8String((m_root / "game").c_str());
    m_rules.downloadsFolder = Utf8String((m_root / "downloads").c_str());
    std::filesystem::create_directories(testsupport::Utf8Path(m_root / "game"));
    std::filesystem::create_directories(testsupport::Utf8Path(m_root / "downloads"));
  }
  std::string Game(const std::string& relative) { return m_root / ("game/" + relative); }
  std::string Download(const std::string& relative) { return m_root / ("downloads/" + relative); }
  std::string V2Line(const std::string& name, const std::string& file, const std::string& patch) {
    return "\"ver_name=" + name + "\" \"ver_file=" + file + "\" \"patch_file=" + patch + "\"\n";
  }

  ScratchFolder m_root;
  ListPathRules m_rules;
};

TEST_F(GamePatchListTest, VersionTwoLinesInAnyFieldOrder) {
  // The second line puts patch_file first, has unquoted junk between its fields and ends in CRLF;
  // fields are found by key, not by place.
  const std::string text = "patch_list_version=2\n" +
                           V2Line("2019.1", Game("orvyngame.ver"), Download("g/D1.patch")) +
                           "\"patch_file=" + Download("g/D2.patch") + "\" \"ver_name=2019.2\" " +
                           "junk \"ver_file=" + Game("arcpack/ex1/ex1.ver") + "\"\r\n";
  GameListResult list = ReadGamePatchList(text, m_rules);
  ASSERT_EQ(list.errorCode, 0);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].ver_name, "2019.1");
  EXPECT_EQ(list.entries[0].ver_file, Game("orvyngame.ver").c_str());
  EXPECT_EQ(list.entries[0].patch_file, Download("g/D1.patch").c_str());
  EXPECT_EQ(list.entries[1].ver_name, "2019.2");
  EXPECT_EQ(list.entries[1].ver_file, Game("arcpack/ex1/ex1.ver").c_str());
}

TEST_F(GamePatchListTest, VersionOneLinesArePatchPaths) {
  // A list without a header reads like one that names version 1. Its lines hold just a patch path,
  // so the version file and name stay empty.
  for (const std::string& header : {std::string(), std::string("patch_list_version=1\n")}) {
    GameListResult list =
        ReadGamePatchList(header + Download("a.patch") + "\r\n" + Download("b.patch"), m_rules);
    ASSERT_EQ(list.errorCode, 0) << header;
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].patch_file, Download("b.patch").c_str());
    EXPECT_TRUE(list.entries[1].ver_file.IsEmpty());
    EXPECT_TRUE(list.entries[1].ver_name.IsEmpty());
  }
}

struct RefusedCase {
  const char* name;
  std::string text;
  int code;
};

TEST_F(GamePatchListTest, RefusedLists) {
  const std::string good = V2Line("v", Game("orvyngame.ver"), Download("p.patch"));
  // Each list has one defect. "empty line" follows a good entry, which is dropped with the rest,
  // and versions 3 and 0 come with a good line, so only the header is at fault. "ver_file
  // climbing" begins with the game folder's text yet leaves it, so comparing prefixes would not
  // do. "patch in the game folder" names a path that is valid as ver_file but not as a patch.
  const std::vector<RefusedCase> cases = {
      {"missing field",
       "patch_list_version=2\n\"ver_name=v\" \"patch_file=" + Download("p") + "\"\n",
       ERR_UPDATER_LIST_FIELD},
      {"empty line", "patch_list_version=2\n" + good + "\n", ERR_UPDATER_LIST_FIELD},
      {"version 3", "patch_list_version=3\n" + good, ERR_UPDATER_LIST_VERSION},
      {"version 0", "patch_list_version=0\n" + good, ERR_UPDATER_LIST_VERSION},
      {"ver_file outside", "patch_list_version=2\n" + V2Line("v", m_root / "x.ver", Download("p")),
       ERR_UPDATER_LIST_FIELD},
      {"ver_file climbing",
       "patch_list_version=2\n" + V2Line("v", Game("../downloads/x.ver"), Download("p")),
       ERR_UPDATER_LIST_FIELD},
      {"patch outside",
       "patch_list_version=2\n" + V2Line("v", Game("orvyngame.ver"), "/etc/passwd"),
       ERR_UPDATER_LIST_FIELD},
      {"patch in the game folder", Game("orvyngame.ver") + "\n", ERR_UPDATER_LIST_FIELD},
      {"relative patch", "p.patch\n", ERR_UPDATER_LIST_FIELD},
  };
  for (const RefusedCase& c : cases) {
    GameListResult list = ReadGamePatchList(c.text, m_rules);
    EXPECT_EQ(list.errorCode, c.code) << c.name;
    EXPECT_TRUE(list.entries.empty()) << c.name;
  }
  // The detail is the offending line itself, without the header and the LF.
  GameListResult missing = ReadGamePatchList(cases[0].text, m_rules);
  EXPECT_EQ(missing.detail, "\"ver_name=v\" \"patch_file=" + Download("p") + "\"");
}

// The version is judged once an entry line follows: version 3 alone gives no error here, but is
// refused with an entry in RefusedLists. The long number does not fit in 64 bits and must not fail
// either.
TEST_F(GamePatchListTest, AVersionLineAloneIsNoError) {
  EXPECT_EQ(ReadGamePatchList("patch_list_version=3\n", m_rules).errorCode, 0);
  EXPECT_EQ(ReadGamePatchList("patch_list_version=99999999999999999999\n", m_rules).errorCode, 0);
  EXPECT_EQ(ReadGamePatchList("", m_rules).entries.size(), 0u);
}

TEST_F(GamePatchListTest, ALinkOnTheWayLeavesTheFolder) {
  std::filesystem::create_directories(testsupport::Utf8Path(m_root / "outside"));
  if (!ScratchFolder::MakeFolderLink(m_root / "outside", m_root / "downloads/link"))
    GTEST_SKIP() << "this system makes no symbolic links";
  // By its text the path lies in the downloads folder; the link takes it outside. The patch file
  // is not created, so the refusal rests on where the path leads.
  EXPECT_EQ(ReadGamePatchList(Download("link/p.patch") + "\n", m_rules).errorCode,
            ERR_UPDATER_LIST_FIELD);
}

}  // namespace
}  // namespace orvyn::updater
