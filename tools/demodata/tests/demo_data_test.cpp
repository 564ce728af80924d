// The demo data generator against the patch engine: what it lays out passes the file check, its
// patches install cleanly in the order of patches.list, and the result is the game folder it
// says they leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "patch/engine/zipatch_applier.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace {

namespace fs = std::filesystem;
using orvyn::testsupport::RunProgram;

std::string ReadFile(const fs::path& path) {
  return orvyn::testsupport::ReadText(path.string());
}

struct ListedPatch {
  std::string repository;
  std::string version;
  std::string file;
  std::string blockSize;
};

class DemoData : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any program stands in for the boot programs: the generator copies and strips them.
    fs::create_directories(m_root / "install/boot");
    for (const char* name : {"orvynboot.exe", "orvynboot64.exe", "orvynlauncher.exe",
                             "orvynlauncher64.exe", "orvynupdater.exe", "orvynupdater64.exe"}) {
      fs::copy_file(ORVYNFILECHECK_PATH, m_root / "install/boot" / name);
    }
    ASSERT_EQ(RunProgram({ORVYN_DEMODATA_GENERATE, "--patchgen", ORVYNPATCHGEN_PATH, "--install",
                          Install(), "--data", Data(), "--expected", (m_root / "expected").string(),
                          "--size", "test"},
                         std::chrono::seconds(120)),
              0);
  }

  std::string Install() const { return (m_root / "install").string(); }
  std::string Data() const { return (m_root / "data").string(); }
  std::string Game() const { return (m_root / "install/game").string(); }

  std::vector<ListedPatch> ListedPatches() const {
    std::vector<ListedPatch> patches;
    std::istringstream lines(ReadFile(m_root / "data/patches.list"));
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#')
        continue;
      std::istringstream fields(line);
      ListedPatch patch;
      std::getline(fields, patch.repository, '\t');
      std::getline(fields, patch.version, '\t');
      std::getline(fields, patch.file, '\t');
      std::getline(fields, patch.blockSize, '\t');
      patches.push_back(patch);
    }
    return patches;
  }

  int FileCheck() const { return RunProgram({ORVYNFILECHECK_PATH, Game()}); }

  orvyn::testsupport::TempFolder m_folder{"orvyn-demodata"};
  fs::path m_root = m_folder.Root();
};

TEST_F(DemoData, AnOldInstallAndOneBootPatchThenTheGamesAndTheExpansionsPatches) {
  EXPECT_EQ(ReadFile(m_root / "install/boot/orvynboot.ver"), "2024.01.01.0000.0000");
  EXPECT_EQ(ReadFile(m_root / "install/game/orvyngame.ver"), "2024.01.01.0000.0000");
  EXPECT_EQ(ReadFile(m_root / "install/game/arcpack/ex1/ex1.ver"), "2024.01.01.0000.0000");
  EXPECT_EQ(FileCheck(), 0) << "the old install is whole";

  const auto patches = ListedPatches();
  ASSERT_EQ(patches.size(), 4u);
  const char* const repositories[] = {"zavidazo_vuzozov_boot", "zavidazo_vuzozov_game",
                                      "zavidazo_vuzozov_game", "ex1"};
  for (size_t i = 0; i < patches.size(); ++i) {
    EXPECT_EQ(patches[i].repository, repositories[i]);
    EXPECT_EQ(patches[i].file, patches[i].file.substr(0, patches[i].file.find('/')) + "/D" +
                                   patches[i].version + ".patch");
    // The resume record keeps at most 256 block digests.
    const auto size = fs::file_size(m_root / "data" / patches[i].file);
    EXPECT_LE(size / std::stoull(patches[i].blockSize), 255u) << patches[i].file;
  }
  // The expansion's patch lies in a folder the launcher reads as expansion 1; the game's do not.
  EXPECT_EQ(patches[3].file.rfind("ex1/", 0), 0u);
  EXPECT_EQ(patches[1].file.find("/ex"), std::string::npos);
  // The publisher checks the game check's hashes against the programs the boot patch brings.
  EXPECT_EQ(ReadFile(m_root / "data/boot-version"), patches[0].version + "\n");
  EXPECT_LT(fs::file_size(m_root / "data/boot-programs/orvynlauncher.exe"),
            fs::file_size(m_root / "install/boot/orvynlauncher.exe"));
}

TEST_F(DemoData, ThePatchesInstallIntoTheGameFolderTheyDescribe) {
  const auto patches = ListedPatches();
  ASSERT_EQ(patches.size(), 4u);
  {
    orvyn::patch::ZiPatchApplier boot((Data() + "/" + patches[0].file).c_str(),
                                      (Install() + "/boot").c_str());
    ASSERT_TRUE(boot.Apply(0, nullptr));
  }
  for (size_t i = 1; i < patches.size(); ++i) {
    orvyn::patch::ZiPatchApplier game((Data() + "/" + patches[i].file).c_str(), Game().c_str());
    ASSERT_TRUE(game.Apply(0, nullptr)) << patches[i].file;
  }
  // Installing writes no version file: the updater does; everything else is as described.
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(m_root / "expected")) {
    if (!entry.is_regular_file() || entry.path().extension() == ".ver")
      continue;
    const fs::path relative = fs::relative(entry.path(), m_root / "expected");
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(m_root / "install" / relative)) << relative;
    ++compared;
  }
  EXPECT_GT(compared, 10);
  EXPECT_EQ(FileCheck(), 0);

  // A flipped byte in a data set is found.
  const fs::path set = m_root / "install/game/arcpack/ex1/100100.win32.dat0";
  ASSERT_TRUE(fs::exists(set));
  std::fstream file(set, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(4096);
  const char byte = static_cast<char>(file.get());
  file.seekp(4096);
  file.put(static_cast<char>(~byte));
  file.close();
  EXPECT_EQ(FileCheck(), 1);
}

}  // namespace
