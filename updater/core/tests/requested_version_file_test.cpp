/*
 * Exercises WriteRequestedVersionFile against a real temporary folder, reading the result back
 * from disk. The first test covers accepted writes, for the game itself (expansion 0) and for an
 * expansion's own folder. The second covers refusals, where the folder passed in, the expansion
 * number or the version text is not acceptable.
 */
#include "updater/core/requested_version_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testsupport/utf8_path.h"
#include "updater/core/tests/scratch_folder.h"

namespace orvyn::updater {
namespace {

using testing::ScratchFolder;

TEST(RequestedVersionFile, WritesTheVersionAloneCreatingFolders) {
  ScratchFolder root;
  const std::string game = root / "game";
  EXPECT_EQ(WriteRequestedVersionFile(3, game, "2012.01.01.0000.0000", game), VERSION_WRITE_DONE);
  EXPECT_EQ(root.Read("game/arcpack/ex3/ex3.ver"), "2012.01.01.0000.0000");
  // A trailing slash still names the install folder, so this spelling is accepted.
  EXPECT_EQ(WriteRequestedVersionFile(0, game + "/", "2019.05.05.0000.0001", game),
            VERSION_WRITE_DONE);
  EXPECT_EQ(root.Read("game/orvyngame.ver"), "2019.05.05.0000.0001");
  // Replaced whole, never appended to.
  EXPECT_EQ(WriteRequestedVersionFile(0, game, "1", game), VERSION_WRITE_DONE);
  EXPECT_EQ(root.Read("game/orvyngame.ver"), "1");
}

struct RefusedVersionCase {
  const char* name;
  uint32_t expansion;
  std::string folder;
  std::string version;
};

TEST(RequestedVersionFile, RefusesWhatIsNotAVersionFileOfThisInstall) {
  ScratchFolder root;
  const std::string game = root / "game";
  // The folder must exist first, because the link is created inside it.
  std::filesystem::create_directories(testsupport::Utf8Path(game));
  const bool linked = ScratchFolder::MakeFolderLink(root.Path(), game + "/arcpack");
  std::vector<RefusedVersionCase> cases = {
      {"another folder", 0, root / "other", "1.0"},
      {"the folder above", 0, root.Path(), "1.0"},
      {"a folder below", 0, game + "/sub", "1.0"},
      {"expansion 256", 256, game, "1.0"},
      {"a slash in the version", 0, game, "1/0"},
      {"a blank in the version", 0, game, "1 0"},
      {"an empty version", 0, game, ""},
      {"32 characters", 0, game, std::string(32, '1')},
  };
  // A system that makes no symbolic links has no such case.
  if (linked)
    cases.push_back({"a link below the folder", 2, game, "1.0"});
  for (const RefusedVersionCase& c : cases)
    EXPECT_EQ(WriteRequestedVersionFile(c.expansion, c.folder, c.version, game),
              VERSION_WRITE_REFUSED)
        << c.name;
  // game/arcpack points at the root here, so a write for expansion 2 that followed the link would
  // have created ex2 in the root.
  EXPECT_FALSE(root.Exists("ex2"));
  // The two folders are equal here, yet an empty one is refused all the same.
  EXPECT_EQ(WriteRequestedVersionFile(0, "", "1", ""), VERSION_WRITE_REFUSED);
  // 31 characters pass where the table's 32 were refused.
  EXPECT_TRUE(IsVersionText(std::string(31, 'a')));
  EXPECT_TRUE(IsVersionText("2012.01.01-A_z"));
}

}  // namespace
}  // namespace orvyn::updater
