/*
 * Checks how version files are read, written and located, using real folders and, for the full
 * disk and the killed writer, a file system with injected faults. The setters, reads and writes of
 * VersionFiles return true on failure, so EXPECT_FALSE on them expects success;
 * ExpansionVersionFileExists answers in the usual sense. Each test builds its own VersionFiles
 * instead of using the shared instance, so no path or version carries over. The error stack and
 * its message are shared, so a test that inspects codes clears them first.
 */
#include "patch/client/version_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "platform/fs/faulty_file_system.h"
#include "testsupport/death_test_child.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::patch {
namespace {

using testsupport::TempFolder;

TEST(VersionFilesTest, VersionTextLimits) {
  VersionFiles files;
  // A version field holds 32 bytes with its terminator, so 31 characters are the longest text that
  // fits.
  const std::string thirtyOne(31, '9');
  EXPECT_FALSE(files.SetGameVersion(thirtyOne.c_str()));
  EXPECT_EQ(files.GetGameVersion(), thirtyOne);
  EXPECT_TRUE(files.SetGameVersion(std::string(32, '9').c_str()));
  EXPECT_TRUE(files.SetBootVersion(std::string(33, '9').c_str()));
  EXPECT_EQ(files.GetGameVersion(), thirtyOne) << "a refused text leaves the old one";
  // Paths follow the same rule with 1040 bytes: 1039 characters and the terminator.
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
  // The line end is kept as part of the version, and an empty file is a successful read of an
  // empty version. The limit is the field size less one byte for the terminator.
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
    // The read returns true on failure, so its result can be compared with the expected failure
    // directly.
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
  // The file name has 13 characters, the number that ExpansionPath cuts from the end to get the
  // folder.
  const std::string game = folder / "game/orvyngame.ver";
  files.SetGameVersionPath(game.c_str());
  char buffer[1040];
  files.GetVersionFilePath(3, buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), folder / "game/arcpack/ex3/ex3.ver");
  // Expansion 0 stands for the game itself, so the derived path must equal the one that was set.
  files.GetVersionFilePath(0, buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), game);

  EXPECT_FALSE(files.ExpansionVersionFileExists(2));
  testsupport::WriteText(folder / "game/arcpack/ex2/ex2.ver", "2014.01.01.0000.0000");
  EXPECT_TRUE(files.ExpansionVersionFileExists(2));
  EXPECT_FALSE(files.ReadExpansionVersion(2));
  EXPECT_STREQ(files.GetExpansionVersion(2), "2014.01.01.0000.0000");
  // Clearing empties the text in memory only; the file written above stays on the disk.
  files.ClearVersions();
  EXPECT_STREQ(files.GetExpansionVersion(2), "");
  EXPECT_TRUE(files.ReadExpansionVersion(256)) << "out of range";

  // A game path too short to hold a folder refuses every expansion operation.
  VersionFiles shortPath;
  // Five characters are fewer than the 13 of the game file name, so no folder can be derived.
  shortPath.SetGameVersionPath("x.ver");
  EXPECT_FALSE(shortPath.ExpansionVersionFileExists(1));
  EXPECT_TRUE(shortPath.ReadExpansionVersion(1));
  // The buffer still holds the game path from above; the empty result shows that a refused call
  // clears it.
  shortPath.GetVersionFilePath(1, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
}

TEST(VersionFilesTest, WritingGoesThroughTheBackupAndMakesTheFolder) {
  TempFolder folder;
  VersionFiles files;
  const std::string path = folder / "new/deep/arcpack/ex1/ex1.ver";
  EXPECT_FALSE(files.WriteVersionFile("2015.03.04.0000.0000", path.c_str()));
  EXPECT_EQ(testsupport::ReadText(path), "2015.03.04.0000.0000");
  // The backup's name comes from the path given: the extension .ver is replaced by .bck.
  EXPECT_EQ(testsupport::ReadText(folder / "new/deep/arcpack/ex1/ex1.bck"), "2015.03.04.0000.0000");

  // An empty text writes the game version to the game files instead.
  files.SetGameVersionPath((folder / "game/orvyngame.ver").c_str());
  files.SetGameBackupPath((folder / "game/orvyngame.bck").c_str());
  files.SetGameVersion("2016.01.01.0000.0000");
  // The path is valid here; the empty version alone diverts the write, and the file at that path
  // keeps its text.
  EXPECT_FALSE(files.WriteVersionFile("", path.c_str()));
  EXPECT_EQ(testsupport::ReadText(folder / "game/orvyngame.ver"), "2016.01.01.0000.0000");
  EXPECT_EQ(testsupport::ReadText(folder / "game/orvyngame.bck"), "2016.01.01.0000.0000");
  EXPECT_EQ(testsupport::ReadText(path), "2015.03.04.0000.0000");

  // Nothing to write is a failure, and the old file stays.
  files.SetGameVersion("");
  // The empty text is refused at the backup step, so the version file is never opened for writing.
  EXPECT_TRUE(files.WriteGameVersion());
  EXPECT_EQ(testsupport::ReadText(folder / "game/orvyngame.ver"), "2016.01.01.0000.0000");
}

// The backup can be written but the version file cannot be replaced, so the failure belongs to the
// second step, whose message joins both paths with a comma.
TEST(VersionFilesTest, AFailedCopyNamesBothFilesInTheDetailText) {
  TempFolder folder;
  VersionFiles files;
  const std::string version = folder / "boot/orvynboot.ver";
  // A folder where the file should go.
  std::filesystem::create_directories(testsupport::Utf8Path(version));
  files.SetBootVersionPath(version.c_str());
  files.SetBootBackupPath((folder / "boot/orvynboot.bck").c_str());
  files.SetBootVersion("2017.01.01.0000.0000");
  EXPECT_TRUE(files.WriteBootVersion());
  EXPECT_EQ(std::string(foundation::ErrorCodeStack::GetMessage().CStr()),
            (folder / "boot/orvynboot.bck") + "," + version);
}

// A disk that is full as the version is written: the failure names the backup it could not write
// and its codes carry the full disk.
TEST(VersionFilesTest, AFullDiskNamesTheBackupThatCouldNotBeWritten) {
  TempFolder folder;
  VersionFiles files;
  files.SetGameVersionPath((folder / "game/orvyngame.ver").c_str());
  files.SetGameBackupPath((folder / "game/orvyngame.bck").c_str());
  files.SetGameVersion("2017.01.01.0000.0000");
  // Codes and message may remain from an earlier test; without this the checks below could pass on
  // them.
  foundation::ErrorCodeStack::Clear();
  foundation::ErrorCodeStack::SetMessage("");
  platform::fs::FaultyFileSystem full;
  // With no bytes to spend the first write fails. That is the backup's, so the message holds one
  // path and not the pair.
  full.SetWriteBudget(0);
  {
    // The faulty file system is in force for this block alone; the checks and the removal of the
    // folder run without it.
    platform::fs::ScopedFileSystem scoped(full);
    EXPECT_TRUE(files.WriteGameVersion());
  }
  EXPECT_TRUE(foundation::ErrorCodeStack::Contains(foundation::ERR_DISK_FULL));
  EXPECT_EQ(std::string(foundation::ErrorCodeStack::GetMessage().CStr()),
            folder / "game/orvyngame.bck");
  foundation::ErrorCodeStack::Clear();
}

// A writer killed at any moment of a version write leaves the version file old or new, never cut;
// whatever temporary file it leaves, the next completed write removes: the folder then holds the
// version file and its backup alone.
TEST(VersionFilesTest, AKillAtAnyMomentOfAWriteLeavesNoStrayAfterTheNextWrite) {
  using platform::fs::FaultRule;
  using platform::fs::FsOp;
  constexpr const char* OLD = "2019.01.01.0000.0000";
  constexpr const char* KILLED = "2019.03.12.0000.0001";
  constexpr const char* NEXT = "2019.03.12.0000.0002";
  struct Case {
    const char* moment;
    std::vector<FaultRule> rules;
  };
  // A version text goes in one write, which a kill does not cut.
  const std::vector<Case> cases = {
      {"backup copy made, nothing written", {FaultRule::EndProcess(FsOp::Write, ".bck.tmp")}},
      {"backup copy written, not flushed", {FaultRule::EndProcess(FsOp::Sync, ".bck.tmp")}},
      {"backup copy flushed, not renamed", {FaultRule::EndProcess(FsOp::Rename, ".bck.tmp")}},
      {"version copy made, nothing written", {FaultRule::EndProcess(FsOp::Write, ".ver.tmp")}},
      {"version copy flushed, not renamed", {FaultRule::EndProcess(FsOp::Rename, ".ver.tmp")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    // A new folder for each row, so a stray file from one kill is not counted in the next.
    TempFolder folder;
    const std::string version = folder / "boot/orvynboot.ver";
    const std::string backup = folder / "boot/orvynboot.bck";
    testsupport::WriteText(version, OLD);
    testsupport::WriteText(backup, OLD);
    // Each call uses a new VersionFiles, as a restarted program would, and turns the result round:
    // true means written.
    auto write = [&](const char* text) {
      VersionFiles files;
      files.SetBootVersionPath(version.c_str());
      files.SetBootBackupPath(backup.c_str());
      files.SetBootVersion(text);
      return !files.WriteBootVersion();
    };

    // The checks after the kill look at this process's folder, so they mean something only if the
    // child wrote into the same one.
    if (!testsupport::DeathTestChildSharesState())
      GTEST_SKIP() << "the killed writer's child runs in a folder of its own here";
    // The writer runs in a child process that the fault ends at the moment.
    ASSERT_EXIT(
        {
          platform::fs::FaultyFileSystem faulty;
          for (const FaultRule& rule : c.rules)
            faulty.AddRule(rule);
          platform::fs::ScopedFileSystem scoped(faulty);
          write(KILLED);
        },
        ::testing::ExitedWithCode(137), "")
        << "not killed there";
    const std::string left = testsupport::ReadText(version);
    EXPECT_TRUE(left == OLD || left == KILLED) << left;
    // More than two names means that something lies beside the version file and its backup.
    // Without such a stray the clean-up check below would prove nothing.
    EXPECT_GT(testsupport::NamesIn(folder / "boot").size(), 2u) << "the kill left nothing";

    // The faulty file system was installed in the child only, so this write runs undisturbed.
    EXPECT_TRUE(write(NEXT));
    EXPECT_EQ(testsupport::ReadText(version), NEXT);
    EXPECT_EQ(testsupport::ReadText(backup), NEXT);
    EXPECT_EQ(testsupport::NamesIn(folder / "boot"),
              (std::vector<std::string>{"orvynboot.bck", "orvynboot.ver"}));
  }
}

}  // namespace
}  // namespace orvyn::patch
