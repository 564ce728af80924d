#include "sysinfo/commons/game_user_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "sysinfo/testing/fixture_tree.h"

namespace orvyn::sysinfo {
namespace {

std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

class DocumentsFolderOverride {
 public:
  explicit DocumentsFolderOverride(const std::string& folder) {
    if (const char* previous = std::getenv("XDG_DOCUMENTS_DIR"))
      m_saved = previous;
    ::setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  }
  ~DocumentsFolderOverride() {
    if (m_saved)
      ::setenv("XDG_DOCUMENTS_DIR", m_saved->c_str(), 1);
    else
      ::unsetenv("XDG_DOCUMENTS_DIR");
  }

 private:
  std::optional<std::string> m_saved;
};

TEST(GameUserFolderUnder, JoinsWithOneSeparator) {
  EXPECT_EQ(GameUserFolderUnder(u"/home/p/Documents"),
            u"/home/p/Documents/My Games/HALCYON - Tidewake");
  EXPECT_EQ(GameUserFolderUnder(u"/home/p/Documents/"),
            u"/home/p/Documents/My Games/HALCYON - Tidewake");
}

TEST(GetGameUserFolder, GivesThePathAndTellsWhetherTheFolderExists) {
  testing::FixtureTree tree;
  DocumentsFolderOverride documents(tree.Root());
  const std::u16string expected = Wide(tree.Root() + "/My Games/HALCYON - Tidewake");

  std::u16string path;
  EXPECT_FALSE(GetGameUserFolder(path));
  EXPECT_EQ(path, expected);

  // A file of that name is not the folder.
  tree.Write("My Games/HALCYON - Tidewake", "");
  EXPECT_FALSE(GetGameUserFolder(path));

  testing::FixtureTree other;
  DocumentsFolderOverride otherDocuments(other.Root());
  other.MakeFolder("My Games/HALCYON - Tidewake");
  EXPECT_TRUE(GetGameUserFolder(path));
  EXPECT_EQ(path, Wide(other.Root() + "/My Games/HALCYON - Tidewake"));
}

}  // namespace
}  // namespace orvyn::sysinfo
