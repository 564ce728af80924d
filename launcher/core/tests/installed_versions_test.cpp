/*
 * Checks how expansion numbers, version files and data sizes are read from patch paths and from
 * game folders built in temporary directories.
 */
#include <gtest/gtest.h>

#include "launcher/core/installed_versions.h"
#include "launcher/core/tests/temp_folder.h"

namespace orvyn::launcher {
namespace {

// The last marker in the path wins, so "/ex3/a/ex7/b" gives 7. Numbers above 255 or below 0 give
// -1, the same as no marker, while a marker without digits gives 0.
TEST(InstalledVersions, ExpansionNumberFromPath) {
  const struct {
    const char* path;
    int32_t number;
  } cases[] = {
      {"https://patch.example/game/ex3/abc/D2012.01.01.patch", 3},
      {"https://patch.example/ex3/D2012.patch", 3},
      {"/ex300/x", -1},
      {"/ex255/x", 255},
      {"/ex-1/x", -1},
      {"/exabc/x", 0},
      {"/ex12", 12},
      {"no marker", -1},
      {"/ex3/a/ex7/b", 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpansionNumberFromPath(c.path), c.number) << c.path;
}

TEST(InstalledVersions, ReadsVersionFilesOfTheGameAndItsExpansions) {
  testing::TempFolder game;
  game.Write("orvyngame.ver", "2020.01.01.0000.0000");
  game.Write("arcpack/ex1/ex1.ver", "2020.02.02.0000.0000");
  game.Write("arcpack/ex3/ex3.ver", "2020.03.03.0000.0000");

  char buffer[VERSION_TEXT_SIZE];
  EXPECT_EQ(ReadInstalledVersion(0, game.Path(), buffer, sizeof(buffer)), INSTALLED_VERSION_READ);
  EXPECT_STREQ(buffer, "2020.01.01.0000.0000");
  EXPECT_EQ(ReadInstalledVersion(3, game.Path(), buffer, sizeof(buffer)), INSTALLED_VERSION_READ);
  EXPECT_STREQ(buffer, "2020.03.03.0000.0000");
  EXPECT_EQ(ReadInstalledVersion(2, game.Path(), buffer, sizeof(buffer)),
            INSTALLED_VERSION_MISSING);
  // A missing file empties the buffer, so the text read for expansion 3 does not linger.
  EXPECT_EQ(buffer[0], '\0');

  // The missing expansion 2 does not end the search for the highest one.
  EXPECT_EQ(GetHighestInstalledExpansion(game.Path()), 3);
  // Counting from index 0, expansion n sets bit n - 1: expansions 1 and 3 give 0b101. From index
  // -1 the bits move up by one to make room for the game.
  EXPECT_EQ(GetInstalledExpansionMask(game.Path(), 0), 0b101u);
  // Index 0 is the game's own file.
  EXPECT_EQ(GetInstalledExpansionMask(game.Path(), -1), 0b1011u);

  testing::TempFolder empty;
  EXPECT_EQ(GetHighestInstalledExpansion(empty.Path()), 0);
  EXPECT_EQ(GetInstalledExpansionMask(empty.Path(), 0), 0u);
}

TEST(InstalledVersions, DataSizeCountsTheFilesOfOneExpansion) {
  testing::TempFolder game;
  game.Write("orvyn.exe", std::string(100, 'x'));
  game.Write("arcpack/base/0a0000.dat0", std::string(1000, 'x'));
  game.Write("arcpack/ex1/0a0000.dat0", std::string(30, 'x'));
  // These 20 bytes count for the game, not for expansion 1: 100 + 1000 + 20 = 1120, and expansion
  // 1 stays at 30.
  game.Write("arcpack/ex1/ex1.ver", std::string(20, 'x'));
  game.Write("arcpack/ex2/sub/data", std::string(7, 'x'));
  // A version file directly under its folder names no folder after "/ex1.ver": it counts for 0.
  EXPECT_EQ(GetExpansionDataSize(game.Path(), 0), 1120u);
  EXPECT_EQ(GetExpansionDataSize(game.Path(), 1), 30u);
  EXPECT_EQ(GetExpansionDataSize(game.Path(), 2), 7u);
  EXPECT_EQ(GetExpansionDataSize(game.Path(), 3), 0u);
}

}  // namespace
}  // namespace orvyn::launcher
