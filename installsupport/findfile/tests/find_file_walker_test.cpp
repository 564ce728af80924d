/*
 * Runs FindFileWalker over temporary trees on disk and checks three things together: the reports
 * Next gives, what is left on disk, and the first error recorded. Most tests share a fixture tree
 * and read the walk to its end through WalkToEnd, then look for single reports or compare the
 * whole list. Failures that a real disk will not give on demand come from a FaultyFileSystem, and
 * the link tests build a second tree outside the root that must survive. The last test covers the
 * path conversions the walker's text passes through.
 */
#include "installsupport/findfile/find_file_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "installsupport/findfile/tests/system_facts.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "installsupport/findfile/wide_path.h"
#include "platform/core/wide_text.h"
#include "platform/core/win32_error.h"
#include "platform/fs/faulty_file_system.h"
#include "testsupport/wine.h"

namespace orvyn::installsupport {
namespace {
namespace fs = platform::fs;

struct Report {
  int result;
  std::string path;
  bool operator==(const Report&) const = default;
  // Orders by result, then by path, so that two lists can be sorted and compared without regard to
  // the order of the walk.
  bool operator<(const Report& other) const {
    return std::tie(result, path) < std::tie(other.result, other.path);
  }
};

// The system's separator is read as '/'.
std::string Narrow(const std::u16string& wide) {
  std::string narrow = platform::Utf16ToUtf8(wide);
  std::replace(narrow.begin(), narrow.end(), static_cast<char>(SystemSeparator()), '/');
  return narrow;
}

// Collects reports until NEXT_END. The cap stops the loop at 10,001 reports, so a walk that never
// ends fails its test instead of hanging it.
std::vector<Report> WalkToEnd(FindFileWalker& walker) {
  std::vector<Report> reports;
  std::u16string path;
  for (int result; (result = walker.Next(path)) != FindFileWalker::NEXT_END;) {
    reports.push_back({result, Narrow(path)});
    if (reports.size() > 10000)
      break;
  }
  return reports;
}

// Gives reports.size() when the report is absent: the tests below write "less than size" for
// present and "equal to size" for absent.
size_t IndexOf(const std::vector<Report>& reports, const Report& report) {
  return std::find(reports.begin(), reports.end(), report) - reports.begin();
}

// A folder is reported after everything below it, and the root last of all.
void ExpectPostOrder(const std::vector<Report>& reports) {
  // Must come first, since back() on an empty vector is undefined; a failed ASSERT leaves this
  // helper only, not the test that called it.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (Report{FindFileWalker::NEXT_DIRECTORY, ""}));
  for (size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].result != FindFileWalker::NEXT_DIRECTORY)
      continue;
    // The added slash keeps siblings apart: "/sub/" is no prefix of "/subway". A match at position
    // 0 in a later report means something inside the folder came after it.
    std::string prefix = reports[i].path + "/";
    for (size_t j = i + 1; j < reports.size(); ++j)
      EXPECT_NE(reports[j].path.rfind(prefix, 0), 0u)
          << reports[j].path << " reported after its folder " << reports[i].path;
  }
}

// Gives each test a fresh tree of four files and four folders below the root, with one folder
// empty and one nested two deep. kTreeReports has to be kept in step with SetUp.
class FindFileWalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tree.File("a.txt");
    m_tree.File("sub/b.txt");
    m_tree.File("sub/deeper/c.txt");
    m_tree.Folder("sub/empty");
    m_tree.File("z/d.txt");
  }
  std::string Root() const { return testsupport::Utf8Text(m_tree.Root()); }

  TempTree m_tree;
  fs::FileSystem& m_fs = fs::RealFileSystem();
};

// 1 is NEXT_FILE and 2 is NEXT_DIRECTORY. The empty path is the root, which makes nine reports for
// four files and five folders.
const std::vector<Report> kTreeReports = {
    {1, "/a.txt"},      {1, "/sub/b.txt"}, {1, "/sub/deeper/c.txt"},
    {2, "/sub/deeper"}, {2, "/sub/empty"}, {2, "/sub"},
    {1, "/z/d.txt"},    {2, "/z"},         {2, ""},
};

TEST_F(FindFileWalkerTest, ListModeReportsEveryEntryInPostOrderAndKeepsThem) {
  FindFileWalker walker(m_fs);
  ASSERT_EQ(walker.Init(Root()), 1);
  std::vector<Report> reports = WalkToEnd(walker);
  ExpectPostOrder(reports);
  std::vector<Report> sorted = reports, expected = kTreeReports;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  EXPECT_EQ(walker.ErrorStatus(), 0);
  EXPECT_TRUE(m_tree.Exists("sub/deeper/c.txt"));
  // Next has to clear the caller's string at the end as well, and go on answering NEXT_END when it
  // is called again.
  std::u16string path = u"stale";
  EXPECT_EQ(walker.Next(path), FindFileWalker::NEXT_END);
  EXPECT_TRUE(path.empty());
}

TEST_F(FindFileWalkerTest, DeleteModeEmptiesTheTreeAndRemovesTheRoot) {
  FindFileWalker walker(m_fs);
  // The mode can be set ahead of the walk because Init's Reset leaves it alone.
  EXPECT_EQ(walker.SetMode(FindFileWalker::MODE_DELETE), 1);
  ASSERT_EQ(walker.Init(Root()), 1);
  std::vector<Report> reports = WalkToEnd(walker);
  ExpectPostOrder(reports);
  EXPECT_EQ(reports.size(), kTreeReports.size());
  EXPECT_EQ(walker.ErrorStatus(), 0);
  EXPECT_FALSE(std::filesystem::exists(m_tree.Root()));
}

TEST_F(FindFileWalkerTest, OneFileAndOneEmptyFolderInDeleteMode) {
  TempTree tree;
  tree.File("x.txt");
  tree.Folder("sub");
  FindFileWalker walker(m_fs);
  walker.SetMode(FindFileWalker::MODE_DELETE);
  ASSERT_EQ(walker.Init(testsupport::Utf8Text(tree.Root())), 1);
  // The exact order can be expected because a folder's entries are sorted by name: "sub" comes
  // before "x.txt", and the root is finished last.
  EXPECT_EQ(WalkToEnd(walker), (std::vector<Report>{{2, "/sub"}, {1, "/x.txt"}, {2, ""}}));
  EXPECT_FALSE(std::filesystem::exists(tree.Root()));
}

TEST_F(FindFileWalkerTest, ModeOtherThanListOrDeleteIsIgnored) {
  FindFileWalker walker(m_fs);
  EXPECT_EQ(walker.SetMode(FindFileWalker::MODE_DELETE), 1);
  // The argument is echoed but not stored, so the walk below still runs in delete mode and removes
  // the tree.
  EXPECT_EQ(walker.SetMode(7), 7);
  ASSERT_EQ(walker.Init(Root()), 1);
  WalkToEnd(walker);
  EXPECT_FALSE(std::filesystem::exists(m_tree.Root()));
  EXPECT_EQ(walker.SetVersion(-3), -3);
  EXPECT_EQ(walker.Version(), -3);
}

TEST_F(FindFileWalkerTest, LinkToAnOutsideFolderIsRemovedAsALink) {
  if (testsupport::RunningUnderWine())
    GTEST_SKIP() << "Wine makes no symbolic links";
  TempTree outside;
  outside.File("keep/precious.txt");
  std::filesystem::create_directory_symlink(outside.Path("keep"), m_tree.Path("sub/link"));
  std::filesystem::create_symlink(outside.Path("keep/precious.txt"), m_tree.Path("filelink"));

  FindFileWalker lister(m_fs);
  ASSERT_EQ(lister.Init(Root()), 1);
  std::vector<Report> listed = WalkToEnd(lister);
  // Even a link to a folder is reported as a file. Had the walk gone through it,
  // "/sub/link/precious.txt" would turn up in the loop below.
  EXPECT_LT(IndexOf(listed, {1, "/sub/link"}), listed.size());
  EXPECT_LT(IndexOf(listed, {1, "/filelink"}), listed.size());
  for (const Report& report : listed)
    EXPECT_EQ(report.path.find("precious"), std::string::npos) << report.path;

  FindFileWalker deleter(m_fs);
  deleter.SetMode(FindFileWalker::MODE_DELETE);
  ASSERT_EQ(deleter.Init(Root()), 1);
  WalkToEnd(deleter);
  EXPECT_EQ(deleter.ErrorStatus(), 0);
  EXPECT_FALSE(std::filesystem::exists(m_tree.Root()));
  // Deleting "sub/link" and "filelink" must take the links themselves and leave both targets
  // alone.
  EXPECT_TRUE(outside.Exists("keep/precious.txt"));
}

// Between two steps of a delete walk a folder it is inside is renamed away and a link to an
// outside tree put in its place (a classic race against an installer with more rights than the
// player): the walk goes on in the folder it had opened and removes nothing outside.
TEST(FindFileWalkerRace, AFolderSwappedForALinkMidWalkLeavesTheOutsideTreeIntact) {
  if (testsupport::RunningUnderWine())
    GTEST_SKIP() << "Wine makes no symbolic links";
  const struct {
    const char* what;
    std::string swapped;  // the folder replaced by a link, relative to the root
  } cases[] = {
      {"the folder being walked", "top/sub"},
      {"a folder above it", "top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.File("top/sub/a.txt");
    tree.File("top/sub/b.txt");
    tree.File("top/sub/c.txt");
    TempTree outside;
    TempTree elsewhere;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      outside.File(name);
      // The names exist at both depths so that a delete by path would hit something in either
      // case. With "top/sub" replaced, "top/sub/b.txt" leads to "b.txt" outside; with "top"
      // replaced, it leads to "sub/b.txt".
      outside.File(std::string("sub/") + name);
    }

    FindFileWalker walker(fs::RealFileSystem());
    walker.SetMode(FindFileWalker::MODE_DELETE);
    ASSERT_EQ(walker.Init(testsupport::Utf8Text(tree.Root())), 1);
    std::u16string path;
    // One step puts the walk inside "top/sub", with a.txt deleted and b.txt and c.txt still to
    // come, so the swap happens while the folders' handles are held.
    ASSERT_EQ(walker.Next(path), FindFileWalker::NEXT_FILE);
    ASSERT_EQ(Narrow(path), "/top/sub/a.txt");
    std::filesystem::rename(tree.Path(c.swapped), elsewhere.Path("moved"));
    std::filesystem::create_directory_symlink(outside.Root(), tree.Path(c.swapped));

    WalkToEnd(walker);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/a.txt", "sub/b.txt", "sub/c.txt"})
      EXPECT_TRUE(outside.Exists(name)) << name;
    // Removing the folder by its name meets the link and fails. The link then keeps the folders
    // above it from being empty, so they stay too.
    EXPECT_TRUE(std::filesystem::is_symlink(tree.Path(c.swapped)));
    EXPECT_NE(walker.ErrorStatus(), 0);  // the link stands where a folder was to go
  }
}

// The root is removed from the folder it is in, however the caller's path to it ends.
TEST(FindFileWalkerRoot, TheRootIsRemovedHoweverItsPathEnds) {
  // Separators at the end are dropped before the root's name is cut out, so each ending must give
  // "game" as the name to remove from the parent.
  const std::string endings[] = {"", "/", "//",
                                 std::string(1, static_cast<char>(SystemSeparator()))};
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending);
    TempTree tree;
    tree.File("game/a.txt");
    FindFileWalker walker(fs::RealFileSystem());
    walker.SetMode(FindFileWalker::MODE_DELETE);
    ASSERT_EQ(walker.Init(testsupport::Utf8Text(tree.Path("game")) + ending), 1);
    // The relative paths do not change with the ending, because the walker cuts off the root
    // exactly as it was given, trailing separators included.
    EXPECT_EQ(WalkToEnd(walker), (std::vector<Report>{{1, "/a.txt"}, {2, ""}}));
    EXPECT_EQ(walker.ErrorStatus(), 0);
    EXPECT_FALSE(tree.Exists("game"));
  }
}

TEST_F(FindFileWalkerTest, MissingRootRecordsTheErrorAndTheSearch) {
  FindFileWalker walker(m_fs);
  std::string missing = Root() + "/missing";
  EXPECT_EQ(walker.Init(missing), 0);
  // The number depends on the system: SearchStartError asks Windows for its own, and maps the
  // errno value elsewhere.
  EXPECT_EQ(walker.ErrorStatus(), MissingFolderSearchError());
  EXPECT_EQ(walker.ErrorPath(), missing + "/*");
  // ErrorPath keeps the root as it was given, while DebugText is converted to wide text; the
  // expected path takes the same way there and back so that both sides compare alike.
  EXPECT_EQ(Narrow(walker.DebugText()), "error=" + std::to_string(MissingFolderSearchError()) +
                                            " " + Narrow(WideFromNative(missing)) + "/*");
  std::u16string path;
  EXPECT_EQ(walker.Next(path), FindFileWalker::NEXT_END);
  // A new walk starts clean.
  EXPECT_EQ(walker.Init(Root()), 1);
  EXPECT_EQ(walker.ErrorStatus(), 0);
  EXPECT_TRUE(walker.ErrorPath().empty());
  EXPECT_TRUE(walker.DebugText().empty());
}

TEST_F(FindFileWalkerTest, InitDropsAnAbandonedWalk) {
  TempTree other;
  other.File("only.txt");
  FindFileWalker walker(m_fs);
  walker.SetMode(FindFileWalker::MODE_DELETE);
  ASSERT_EQ(walker.Init(Root()), 1);
  std::u16string path;
  ASSERT_EQ(walker.Next(path), FindFileWalker::NEXT_FILE);
  EXPECT_EQ(Narrow(path), "/a.txt");

  // The first walk has deleted a.txt and still holds frames for the rest. If Init kept them, the
  // second walk would go on to them after its own root and delete "sub" and "z".
  ASSERT_EQ(walker.Init(testsupport::Utf8Text(other.Root())), 1);
  EXPECT_EQ(WalkToEnd(walker), (std::vector<Report>{{1, "/only.txt"}, {2, ""}}));
  EXPECT_TRUE(m_tree.Exists("sub/deeper/c.txt"));
  EXPECT_TRUE(m_tree.Exists("z/d.txt"));
}

TEST_F(FindFileWalkerTest, EntryTooLongForTheBufferIsSkippedAndKept) {
  // Five folders of 200 characters: "/f1/f2/f3/f4/f5" is 1,005 units, so a file name of 17 gives a
  // relative path of 1,023 units (fits with the terminator) and one of 18 gives 1,024.
  std::string deep;
  for (char c : std::string("abcde"))
    deep += "/" + std::string(200, c);
  std::string fits = deep + "/" + std::string(17, 'k');
  std::string tooLong = deep + "/" + std::string(18, 'l');
  // The walker's paths start with '/', which is dropped here to make them relative to the tree's
  // root.
  m_tree.File(fits.substr(1));
  m_tree.File(tooLong.substr(1));

  // Listing has to come first: the delete run removes the file that fits, which both runs expect
  // to see reported.
  for (int mode : {FindFileWalker::MODE_LIST, FindFileWalker::MODE_DELETE}) {
    SCOPED_TRACE(mode);
    FindFileWalker walker(m_fs);
    walker.SetMode(mode);
    ASSERT_EQ(walker.Init(Root()), 1);
    std::vector<Report> reports = WalkToEnd(walker);
    EXPECT_LT(IndexOf(reports, {1, fits}), reports.size());
    for (const Report& report : reports)
      EXPECT_LT(report.path.size(), FindFileWalker::OUTPUT_CAPACITY);
    EXPECT_LT(IndexOf(reports, {1, "/z/d.txt"}), reports.size()) << "the walk goes on";
    // In delete mode the kept file also makes the removal of its folders fail, but those errors
    // come later and do not replace this one.
    EXPECT_EQ(walker.ErrorStatus(), platform::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(m_tree.Exists(tooLong.substr(1)));
  }
  EXPECT_FALSE(m_tree.Exists(fits.substr(1)));
  EXPECT_FALSE(m_tree.Exists("z"));
}

TEST_F(FindFileWalkerTest, OnlyTheFirstFailedDeleteIsRecordedAndTheWalkGoesOn) {
  fs::FaultyFileSystem faulty;
  // a.txt sorts before "sub", so its EACCES is met first and is the error kept. The EBUSY of
  // b.txt, and the removals of "sub" and the root that fail because files remain, come after it.
  faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::Unlink, EACCES, "a.txt"));
  faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::Unlink, EBUSY, "b.txt"));
  FindFileWalker walker(faulty);
  walker.SetMode(FindFileWalker::MODE_DELETE);
  ASSERT_EQ(walker.Init(Root()), 1);
  std::vector<Report> reports = WalkToEnd(walker);
  // A file is reported even when its delete fails, so the count is the same as for an undisturbed
  // walk.
  EXPECT_EQ(reports.size(), kTreeReports.size());
  EXPECT_EQ(walker.ErrorStatus(), platform::ERROR_ACCESS_DENIED);
  EXPECT_TRUE(m_tree.Exists("a.txt"));
  EXPECT_TRUE(m_tree.Exists("sub/b.txt"));
  EXPECT_FALSE(m_tree.Exists("sub/deeper"));
  EXPECT_FALSE(m_tree.Exists("z"));
}

TEST_F(FindFileWalkerTest, FolderThatCannotBeListedIsNotReported) {
  fs::FaultyFileSystem faulty;
  // The folder opens but cannot be listed, so it gets no frame; a folder is reported only when its
  // frame is finished, and its files only from the frame's entries.
  faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::ListDirectory, EACCES, "deeper"));
  FindFileWalker walker(faulty);
  walker.SetMode(FindFileWalker::MODE_DELETE);
  ASSERT_EQ(walker.Init(Root()), 1);
  std::vector<Report> reports = WalkToEnd(walker);
  EXPECT_EQ(IndexOf(reports, {2, "/sub/deeper"}), reports.size());
  EXPECT_EQ(IndexOf(reports, {1, "/sub/deeper/c.txt"}), reports.size());
  // Removing the unlisted folder is still tried; it is not empty, which is the error recorded.
  EXPECT_EQ(walker.ErrorStatus(), platform::ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(m_tree.Exists("sub/deeper/c.txt"));
}

TEST(WidePathTest, SeparatorsAndNull) {
  EXPECT_EQ(NativePathFromWide(nullptr), "");
  // Backslashes become '/', and the one UTF-16 unit U+00E9 becomes the two UTF-8 bytes C3 A9.
  EXPECT_EQ(NativePathFromWide(u"C:\\Games\\Hal\u00e9"), "C:/Games/Hal\xc3\xa9");
  const std::u16string separator(1, SystemSeparator());
  // The way back puts in the system's own separator, so the expected text is built from
  // SystemSeparator() and holds on each platform.
  EXPECT_EQ(WideFromNative("/x/\xc3\xa9"), separator + u"x" + separator + u"\u00e9");
}

}  // namespace
}  // namespace orvyn::installsupport
