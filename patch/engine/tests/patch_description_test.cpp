/*
 * Checks that a text description of a patch, built by tools::BuildFromDescription, yields both a
 * patch and the folder which that patch must produce. The install tests write source files, build,
 * save the patch, create an empty game folder, run ZiPatchApplier on it and compare the result
 * with generated.game. One of them also loads the installed folder into a FileListStore and steps
 * through its file checks. The last test feeds in descriptions that must be refused and compares
 * the error text, which names the line at fault.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine/repository_table.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_applier.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/patch_description.h"

namespace orvyn::patch {
namespace {

using testing::Bytes;
using testing::TempDir;

// Paths are relative to the root that was read and use forward slashes, so they compare directly
// with those in generated.game. Folders have their own set so that empty ones count too.
struct FolderTree {
  std::map<std::string, Bytes> files;
  std::set<std::string> folders;
};

FolderTree ReadTree(const std::string& root) {
  FolderTree tree;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(testsupport::Utf8Path(root))) {
    const std::string relative = testsupport::GenericUtf8Text(
        std::filesystem::relative(entry.path(), testsupport::Utf8Path(root)));
    if (entry.is_directory()) {
      tree.folders.insert(relative);
    } else {
      tree.files[relative] = testing::ReadBytes(testsupport::Utf8Text(entry.path()));
    }
  }
  return tree;
}

// With this repository id the install writes repos_list.txt by itself, so the generator must list
// that file too, and a description may not supply it.
std::string RecordedRepositoryHeader() {
  char line[32];
  // The id is padded to at least eight digits. Even sixteen would need 9 + 16 + 1 characters and a
  // closing NUL, 27 in all, which fits into 32.
  std::snprintf(line, sizeof line, "header 3 %08llx\n",
                static_cast<unsigned long long>(RepositoryIdFor(0, "ex2")));
  return line;
}

// The generator's folder is the oracle of the engine's tests: installing the patch into an empty
// folder must give exactly that folder, file for file and folder for folder.
void ExpectInstallEndsWithTheGeneratorsFolder(const std::string& description) {
  TempDir dir;
  testing::WriteBytes(dir.Native("src/big.bin"), testing::Pattern(70000, 3));
  tools::GeneratedPatch generated;
  std::string error;
  // A failed ASSERT leaves only this helper, so the caller's loop still runs its remaining
  // descriptions.
  ASSERT_TRUE(tools::BuildFromDescription(description, dir.Native("src"), generated, error))
      << error;
  ASSERT_TRUE(generated.patch.WriteTo(dir.Native("demo.patch")));
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
  ZiPatchApplier applier(dir.Path("demo.patch"), dir.Path("game"));
  ASSERT_TRUE(applier.Apply(0, nullptr)) << foundation::ErrorCodeStack::Last();
  FolderTree installed = ReadTree(dir.Native("game"));
  EXPECT_EQ(installed.folders, generated.game.Folders());
  for (const auto& [path, content] : generated.game.Files()) {
    auto it = installed.files.find(path);
    if (it == installed.files.end()) {
      ADD_FAILURE() << path << " is not installed";
      continue;
    }
    EXPECT_EQ(std::string(it->second.begin(), it->second.end()),
              std::string(content.begin(), content.end()))
        << path;
  }
  // The loop above finds missing and differing files; this one finds leftovers, such as a file
  // that a remove line should have taken away.
  for (const auto& [path, content] : installed.files) {
    EXPECT_EQ(generated.game.Files().count(path), 1u) << path << " is installed but not listed";
  }
}

TEST(PatchDescription, InstallEndsWithTheGeneratorsFolder) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Where a.txt is written twice, the second text has 2 bytes against 11, so a tail left from the
  // first would show as "hillo world"; the cases vary what stands between the two writes. The ex10
  // entry begins like ex1 and shows up a removal that matches by prefix on one side alone. In the
  // folders case ./g//h.txt must be listed as g/h.txt, the form in which ReadTree finds it.
  const Case cases[] = {
      {"big-endian blocks",
       "target 1\ntext a.txt hello\nfile b.bin big.bin\n"
       "arcpack 0a 0000 big.bin\nstored\ntext c.txt stored\n"
       "fileinfo fileinfo.fiin a.txt b.bin\n"},
      {"little-endian blocks", "target 2\ntext a.txt hello\narcpack 0a 0000 big.bin\n"},
      {"a target after content", "text a.txt before\ntarget 1\ntext b.txt after\n"},
      {"expansion 1 removed",
       "text x/arcpack/ex1/0a0100.win32.dat0 data\n"
       "text x/arcpack/ex1/ex1.ver 2024.01.01\n"
       "text x/arcpack/ex10/0a0a00.win32.dat0 ten\n"
       "text x/movie/ex1/00001.bk2 opening\n"
       "text x/movie/ex1/extra.bk2 extra\n"
       "text x/movie/ex1/sub/deep.bin deep\n"
       "text x/arcpack/orvyn/0a0000.win32.dat0 base\n"
       "text x/readme.txt readme\n"
       "remove-expansion x 1\n"},
      {"base game removed",
       "text y/readme.txt r\ntext y/game.ver v\ntext y/bin/tool.bin t\n"
       "text y/arcpack/orvyn/a.dat a\ntext y/arcpack/ex1/b.dat b\n"
       "text y/movie/orvyn/00000.bk2 m\ntext y/movie/orvyn/x.bk2 x\n"
       "folder y/empty\nremove-expansion y 0\ntext after.txt after\n"},
      {"one file twice in a row", "text a.txt hello world\ntext a.txt hi\n"},
      {"one file twice with another between",
       "text a.txt hello world\ntext b.txt b\ntext a.txt hi\n"},
      {"one file twice with a delete between",
       "text a.txt hello world\ndelete gone.txt\ntext a.txt hi\n"},
      {"one file twice with a folder between", "text a.txt hello world\nfolder f\ntext a.txt hi\n"},
      {"folders",
       "folder a/b\nremove-folder a\nremove-folder a/b\nmake-folder c/d\n"
       "text e/f.txt f\nremove-folder e\ndelete e/f.txt\nremove-folder e\n"
       "text ./g//h.txt h\n"},
      {"database files", "text top.ardb gone\ntext arcpack/orvyn/_0a0000.win32.ardb kept\n"},
      {"recorded repository", RecordedRepositoryHeader() + "text a.txt a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInstallEndsWithTheGeneratorsFolder(c.text);
  }
}

TEST(PatchDescription, DescribedPatchInstallsAndChecksClean) {
  TempDir dir;
  testing::WriteText(dir.Native("src/base.bin"), std::string(70000, 'b'));
  testing::WriteText(dir.Native("src/tool.bin"), "tool bytes");
  // A # line may stand before the header, which must otherwise come first. A text value runs to
  // the end of its line, spaces included.
  const std::string description =
      "# demo\n"
      "header 3 0 2\n"
      "folder movie/ex1\n"
      "text readme.txt Welcome to Tidewake\n"
      "file bin/tool.bin tool.bin\n"
      "arcpack 0a 0000 base.bin\n"
      "stored\n"
      "arcpack 0b 0100 base.bin\n"
      "fileinfo fileinfo.fiin readme.txt bin/tool.bin\n"
      "make-folder save\n";
  tools::GeneratedPatch generated;
  std::string error;
  ASSERT_TRUE(tools::BuildFromDescription(description, dir.Native("src"), generated, error))
      << error;
  ASSERT_TRUE(generated.patch.WriteTo(dir.Native("demo.patch")));
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
  ZiPatchApplier applier(dir.Path("demo.patch"), dir.Path("game"));
  ASSERT_TRUE(applier.Apply(0, nullptr));
  EXPECT_EQ(testing::ReadText(dir.Native("game/readme.txt")), "Welcome to Tidewake");
  // The description puts no file into these two folders, so the loop over Files() below would not
  // notice their absence.
  EXPECT_TRUE(std::filesystem::is_directory(testsupport::Utf8Path(dir.Native("game/movie/ex1"))));
  EXPECT_TRUE(std::filesystem::is_directory(testsupport::Utf8Path(dir.Native("game/save"))));
  for (const auto& [path, content] : generated.game.Files()) {
    EXPECT_EQ(testing::ReadBytes(dir.Native("game/" + path)), content) << path;
  }
  FileListStore store;
  ASSERT_TRUE(store.Load(dir.Path("game")));
  EXPECT_EQ(store.FilesToCheck().size(), 5u);
  uint64_t pair[2];
  // The checking happens inside Step, so the body is empty. The limit of 1000 calls keeps a check
  // that does not end from hanging the test.
  for (int i = 0; i < 1000 && store.Step(pair); ++i) {
  }
  EXPECT_EQ(store.FailingCode(), 0);
}

TEST(PatchDescription, MistakesNameTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"folder a\nbogus x\n", "line 2: unknown word bogus"},
      {"file a.txt missing.bin\n", "line 1: cannot read"},
      {"fileinfo fileinfo.fiin nothing.txt\n", "line 1: nothing.txt is not a file of this patch"},
      {"text a b\nheader 3 0\n", "line 2: header must come first, once"},
      {"header 3 zz\n", "line 1: header needs a hexadecimal repository id"},
      {"arcpack 0g 0000 data.bin\n", "line 1: arcpack needs hexadecimal ids"},
      {"arcpack 0a 10000 data.bin\n", "line 1: arcpack needs hexadecimal ids"},
      {"header 4 0\n", "line 1: header version must be 1, 2 or 3"},
      {"target 7\n", "line 1: target needs a platform id 0, 1 or 2"},
      {"target 1\ntext a x\ntarget 0\n", "line 3: only one target counts"},
      {"text ../out.txt x\n", "line 1: ../out.txt does not name a place inside the game folder"},
      {"folder /abs\n", "line 1: /abs does not name a place inside the game folder"},
      {"delete a/../../b\n", "line 1: a/../../b does not name a place inside the game folder"},
      {"text a x\ntext a/b y\n", "line 2: a is a file, not a folder"},
      {"folder a\ntext a x\n", "line 2: a is a folder"},
      {"text a x\nfolder a/b\n", "line 2: a is a file, not a folder"},
      {"text a x\nmake-folder a\n", "line 2: a is a file, not a folder"},
      {"remove-expansion nothing 1\n", "line 1: nothing is not a folder of the game folder"},
      {"text a x\nremove-expansion a 1\n", "line 2: a is not a folder of the game folder"},
      {"remove-expansion x 70000\n", "line 1: remove-expansion needs a path and an id"},
      {"text a x\nfileinfo list.fiin ../a\n", "line 2: ../a cannot be a name of a file list"},
      {"text " + std::string(64, 'n') + " x\nfileinfo list.fiin " + std::string(64, 'n') + "\n",
       "line 2: " + std::string(64, 'n') + " cannot be a name of a file list"},
      {RecordedRepositoryHeader() + "text repos_list.txt mine\n",
       "line 1: the install writes repos_list.txt itself for this repository"},
  };
  for (const Case& c : cases) {
    tools::GeneratedPatch generated;
    std::string error;
    // The missing.bin case relies on this source folder being absent; the other cases must fail
    // without reading a source file.
    EXPECT_FALSE(tools::BuildFromDescription(c.text, "/nonexistent", generated, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so a message may go on
    // after the expected words.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace orvyn::patch
