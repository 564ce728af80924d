#include "patch/client/version_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::patch {
namespace {

using testsupport::TempFolder;

TEST(VersionFilesTest, VersionTextLimits) {
  VersionFiles files;
  const std::string thirtyOne(31, '9');
  EXPECT_FALSE(files.SetGameVersion(thirtyOne.c_str()));
  EXPECT_EQ(files.GetGameVersion(), thirtyOne);
  EXPECT_TRUE(files.SetGameVersion(std::string(32, '9').c_str()));
  EXPECT_TRUE(files.SetBootVersion(std::string(33, '9').c_str()));
  EXPECT_EQ(files.GetGameVersion(), thirtyOne) << "a refused text leaves the old one";
  EXPECT_TRUE(files.SetGameVersionPath(std::string(1040, 'p').c_str()));
  EXPECT_FALSE(files.SetGameVersionPath(std::string(1039, 'p').c_str()));
}

TEST(VersionFilesTest, ReadingTakesEveryByteAndRefusesWhatDoesNotFit) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string content;
    bool fails;
  };
  const Case cases[] = {
      {"with a line end", std::string(BASE_VERSION_TEXT) + "\r\n", false},
      {"empty", "", false},
      {"31 bytes", std::string(31, '1'), false},
      {"32 bytes do not fit", std::string(32, '1'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VersionFiles files;
    const std::string path = folder / "game/orvyngame.ver";
    testsupport::WriteText(path, c.content);
    ASSERT_FALSE(files.SetGameVersionPath(path.c_str()));
    EXPECT_EQ(files.ReadGameVersion(), c.fails);
    if (!c.fails) {
      EXPECT_EQ(files.GetGameVersion(), c.content);
    }
  }
  VersionFiles files;
  files.SetBootVersionPath((folder / "missing.ver").c_str());
  EXPECT_TRUE(files.ReadBootVersion());
}

TEST(VersionFilesTest, ExpansionPaths) {
  TempFolder folder;
  VersionFiles files;
  const std::string game = folder / "game/orvyngame.ver";
  files.SetGameVersionPath(game.c_str());
  char buffer[1040];
  files.GetVersionFilePath(3, buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), folder / "game/arcpack/ex3/ex3.ver");
  files.GetVersionFilePath(0, buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), game);

  EXPECT_FALSE(files.ExpansionVersionFileExists(2));
  testsupport::WriteText(folder / "game/arcpack/ex2/ex2.ver", "2014.01.01.0000.0000");
  EXPECT_TRUE(files.ExpansionVersionFileExists(2));
  EXPECT_FALSE(files.ReadExpansionVersion(2));
  EXPECT_STREQ(files.GetExpansionVersion(2), "2014.01.01.0000.0000");
  files.ClearVersions();
  EXPECT_STREQ(files.GetExpansionVersion(2), "");
  EXPECT_TRUE(files.ReadExpansionVersion(256)) << "out of range";

  // A game path too short to hold a folder refuses every expansion operation.
  VersionFiles shortPath;
  shortPath.SetGameVersionPath("x.ver");
  EXPECT_FALSE(shortPath.ExpansionVersionFileExists(1));
  EXPECT_TRUE(shortPath.ReadExpansionVersion(1));
  shortPath.GetVersionFilePath(1, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
}

TEST(VersionFilesTest, WritingGoesThroughTheBackupAndMakesTheFolder) {
  TempFolder folder;
  VersionFiles files;
  const std::string path = folder / "new/deep/arcpack/ex1/ex1.ver";
  EXPECT_FALSE(files.WriteVersionFile("2015.03.04.0000.0000", path.c_str()));
  EXPECT_EQ(testsupport::ReadText(path), "2015.03.04.0000.0000");
  EXPECT_EQ(testsupport::ReadText(folder / "new/deep/arcpack/ex1/ex1.bck"), "2015.03.04.0000.0000");

  // An empty text writes the game version to the game files instead.
  files.SetGameVersionPath((folder / "game/orvyngame.ver").c_str());
  files.SetGameBackupPath((folder / "game/orvyngame.bck").c_str());
  files.SetGameVersion("2016.01.01.0000.0000");
  EXPECT_FALSE(files.WriteVersionFile("", path.c_str()));
  EXPECT_EQ(testsupport::ReadText(folder / "game/orvyngame.ver"), "2016.01.01.0000.0000");
  EXPECT_EQ(testsupport::ReadText(folder / "game/orvyngame.bck"), "2016.01.01.0000.0000");
  EXPECT_EQ(testsupport::ReadText(path), "2015.03.04.0000.0000");

  // Nothing to write is a failure, and the old file stays.
  files.SetGameVersion("");
  EXPECT_TRUE(files.WriteGameVersion());
  EXPECT_EQ(testsupport::ReadText(folder / "game/orvyngame.ver"), "2016.01.01.0000.0000");
}

TEST(VersionFilesTest, AFailedCopyNamesBothFilesInTheDetailText) {
  TempFolder folder;
  VersionFiles files;
  const std::string version = folder / "boot/orvynboot.ver";
  std::filesystem::create_directories(version);  // a folder where the file should go
  files.SetBootVersionPath(version.c_str());
  files.SetBootBackupPath((folder / "boot/orvynboot.bck").c_str());
  files.SetBootVersion("2017.01.01.0000.0000");
  EXPECT_TRUE(files.WriteBootVersion());
  EXPECT_EQ(std::string(foundation::ErrorCodeStack::GetMessage().CStr()),
            (folder / "boot/orvynboot.bck") + "," + version);
}

}  // namespace
}  // namespace orvyn::patch
