// The Documents folder moved for one test through XDG_DOCUMENTS_DIR.
#include "sysinfo/commons/game_user_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"

namespace orvyn::sysinfo {
namespace {

std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

TEST(GetGameUserFolder, GivesThePathAndTellsWhetherTheFolderExists) {
  testing::FixtureTree tree;
  testsupport::ScopedEnv documents("XDG_DOCUMENTS_DIR", tree.Root());
  const std::u16string expected = Wide(tree.Root() + "/My Games/HALCYON - Tidewake");

  std::u16string path;
  EXPECT_FALSE(GetGameUserFolder(path));
  EXPECT_EQ(path, expected);

  // A file of that name is not the folder.
  tree.Write("My Games/HALCYON - Tidewake", "");
  EXPECT_FALSE(GetGameUserFolder(path));

  testing::FixtureTree other;
  testsupport::ScopedEnv otherDocuments("XDG_DOCUMENTS_DIR", other.Root());
  other.MakeFolder("My Games/HALCYON - Tidewake");
  EXPECT_TRUE(GetGameUserFolder(path));
  EXPECT_EQ(path, Wide(other.Root() + "/My Games/HALCYON - Tidewake"));
}

}  // namespace
}  // namespace orvyn::sysinfo
