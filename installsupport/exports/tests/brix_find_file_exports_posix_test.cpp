#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "installsupport/exports/tests/brix_library.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "testsupport/scoped_env.h"

namespace orvyn::installsupport {
namespace {

using testsupport::ScopedEnv;
using Reports = std::vector<std::pair<int, std::u16string>>;

// The test folders' own paths are ASCII.
std::u16string Ascii(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

Reports WalkToEnd(BrixLibrary& brix) {
  Reports reports;
  char16_t out[1024];
  for (int result; (result = brix.FindFile_Next(out)) != 0 && reports.size() < 1000;)
    reports.emplace_back(result, out);
  return reports;
}

TEST(BrixExportsPosixTest, WithoutADisplayBoxesAnswerZero) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_EQ(brix.FindFile_DoModal_With_1Button(nullptr, u"Caption", u"Message", u"OK", 0, 1), 0);
  EXPECT_EQ(brix.FindFile_DoModal_With_3Buttons(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, 7, 9),
            0);
  EXPECT_EQ(brix.FindFile_ForegroundWindow(nullptr), 0);
  ASSERT_EQ(brix.FindFile_Init(u"/nonexistent/folder"), 0);
  EXPECT_EQ(brix.FindFile_Debug(), 0);
}

// Linux names are bytes, and not all are UTF-8: each name is reported as a text of its own, and
// that text handed back reaches the same entry and no other. UTF-8 names read as themselves.
TEST(BrixExportsPosixTest, NamesThatAreNotUtf8StayDistinctAndComeBackToTheirEntry) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  TempTree tree;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string name = std::string("lat") + static_cast<char>(byte) + "n";
    tree.File(name + "/" + name + ".txt");
  }
  tree.File("caf\xC3\xA9/caf\xC3\xA9.txt");
  const std::u16string root = Ascii(tree.Root().string());

  brix.FindFile_SetMode(0);
  ASSERT_EQ(brix.FindFile_Init(root.c_str()), 1);
  const Reports listed = WalkToEnd(brix);
  std::set<std::u16string> folders;
  for (const auto& [result, path] : listed) {
    if (result == 2 && !path.empty())
      folders.insert(path);
  }
  ASSERT_EQ(folders.size(), 129u);
  EXPECT_EQ(listed.size(), 2 * folders.size() + 1);
  EXPECT_EQ(folders.count(u"/caf\u00e9"), 1u);

  brix.FindFile_SetMode(1);
  size_t left = folders.size();
  for (const std::u16string& folder : folders) {
    const std::u16string path = root + folder;
    EXPECT_EQ(brix.GetNumberOfFileAndDir(path.c_str()), 1);
    ASSERT_EQ(brix.FindFile_Init(path.c_str()), 1);
    EXPECT_EQ(WalkToEnd(brix), (Reports{{1, folder + u".txt"}, {2, u""}}));
    EXPECT_EQ(brix.FindFile_GetErrorStatus(), 0);
    EXPECT_EQ(brix.GetNumberOfFileAndDir(root.c_str()), static_cast<int32_t>(--left));
  }
  brix.FindFile_SetMode(0);
}

// The byte units of bytes that are UTF-8 together are not that name's form: handed in, they are
// refused rather than read as the name that is reported otherwise.
TEST(BrixExportsPosixTest, ByteUnitsSpellingUtf8NameNothing) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  TempTree tree;
  tree.File("caf\xC3\xA9/keep.txt");
  const std::u16string path =
      Ascii(tree.Root().string()) + u"/caf" + char16_t{0xDCC3} + char16_t{0xDCA9};
  brix.FindFile_SetMode(1);
  EXPECT_EQ(brix.FindFile_Init(path.c_str()), 0);
  EXPECT_EQ(brix.FindFile_GetErrorStatus(), 123);
  EXPECT_EQ(brix.GetNumberOfFileAndDir(path.c_str()), -1);
  brix.FindFile_SetMode(0);
  EXPECT_TRUE(tree.Exists("caf\xC3\xA9/keep.txt"));
}

// Between two steps of a delete walk the folder the root is in is renamed away and a link to an
// outside tree, which has a folder of the root's name, put in its place: the walk's last step
// removes the root it emptied, not the outside folder the root's path now leads to.
TEST(BrixExportsPosixTest, TheRootsParentSwappedForALinkLeavesTheOutsideFolder) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  TempTree tree;
  TempTree outside;
  TempTree elsewhere;
  tree.File("parent/game/a.txt");
  tree.File("parent/game/b.txt");
  outside.Folder("game");

  brix.FindFile_SetMode(1);
  const std::u16string root = Ascii(tree.Path("parent/game").string());
  ASSERT_EQ(brix.FindFile_Init(root.c_str()), 1);
  char16_t out[1024];
  ASSERT_EQ(brix.FindFile_Next(out), 1);
  EXPECT_EQ(std::u16string(out), u"/a.txt");
  std::filesystem::rename(tree.Path("parent"), elsewhere.Path("moved"));
  std::filesystem::create_directory_symlink(outside.Root(), tree.Path("parent"));

  EXPECT_EQ(WalkToEnd(brix), (Reports{{1, u"/b.txt"}, {2, u""}}));
  brix.FindFile_SetMode(0);
  EXPECT_TRUE(std::filesystem::is_directory(outside.Path("game")));
  EXPECT_FALSE(elsewhere.Exists("moved/game"));
  EXPECT_EQ(brix.FindFile_GetErrorStatus(), 0);
}

}  // namespace
}  // namespace orvyn::installsupport
