/*
 * Checks how the opening movie setting in ORVYN.cfg is set to 1, and what becomes of the file when
 * it is missing, cannot be read or cannot be written. Each test sets up a user folder in memory,
 * runs the adjustment through Adjust and compares the result with the bytes then in the file.
 * Paths under the user folder are counted as well, so that a temporary file left behind is
 * noticed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "configbackup/archive/game_config_fixup.h"
#include "configbackup/archive/memory_backup_file_system.h"
#include "configbackup/archive/tests/archive_bytes.h"

namespace orvyn::configbackup {
namespace {

using testing::kUser;
const std::string kConfig = kUser + "/ORVYN.cfg";

// The adjustment through the user folder held open, as a restore holds it.
GameConfigAdjustment Adjust(MemoryBackupFileSystem& fs) {
  std::unique_ptr<BackupFolder> folder;
  // If the folder does not open, this fails the test, so the Failed returned below cannot pass for
  // the result a test expects.
  EXPECT_EQ(fs.OpenFolder(kUser, folder), 0);
  return folder ? AdjustGameConfig(*folder) : GameConfigAdjustment::Failed;
}

TEST(GameConfigFixup, TheOpeningMovieValueBecomesOneWhereItCanBeFound) {
  using std::string_literals::operator""s;
  // The search starts at the key and ends with its line, so the 0 after B on the next line stays
  // as it is. A zero byte ends the text: a key behind one is not found, nor is a digit. The cases
  // with zero bytes need the s suffix, as a plain literal would be cut there.
  struct Case {
    const char* what;
    std::string before;
    GameConfigAdjustment result;
    std::string after;
  } cases[] = {
      {"0 after a tab", "A\t1\r\nCutsceneMovieOpening\t0\r\nB\t0\r\n",
       GameConfigAdjustment::Changed, "A\t1\r\nCutsceneMovieOpening\t1\r\nB\t0\r\n"},
      {"0 after other bytes", "CutsceneMovieOpening = x0", GameConfigAdjustment::Changed,
       "CutsceneMovieOpening = x1"},
      {"already 1", "CutsceneMovieOpening\t1", GameConfigAdjustment::Unchanged,
       "CutsceneMovieOpening\t1"},
      {"no digit before the line end", "CutsceneMovieOpening\t7\r\nB\t0",
       GameConfigAdjustment::Unchanged, "CutsceneMovieOpening\t7\r\nB\t0"},
      {"no digit before a line feed", "CutsceneMovieOpening\nB\t0", GameConfigAdjustment::Unchanged,
       "CutsceneMovieOpening\nB\t0"},
      {"no key", "GuidVersion\t0\r\n", GameConfigAdjustment::Unchanged, "GuidVersion\t0\r\n"},
      {"key after a zero byte", "A\0CutsceneMovieOpening\t0"s, GameConfigAdjustment::Unchanged,
       "A\0CutsceneMovieOpening\t0"s},
      {"zero byte before the digit", "CutsceneMovieOpening\0\t0"s, GameConfigAdjustment::Unchanged,
       "CutsceneMovieOpening\0\t0"s},
      {"the default text with its zero byte", std::string(DEFAULT_GAME_CONFIG_TEXT),
       GameConfigAdjustment::Unchanged, std::string(DEFAULT_GAME_CONFIG_TEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBackupFileSystem fs;
    fs.AddFile(kConfig, c.before);
    EXPECT_EQ(Adjust(fs), c.result);
    EXPECT_EQ(fs.FileContents(kConfig), c.after);
    EXPECT_EQ(fs.PathsUnder(kUser).size(), 1u);
  }
}

TEST(GameConfigFixup, AMissingFileIsCreatedWithTheDefaultTextAndItsZeroByte) {
  MemoryBackupFileSystem fs;
  fs.AddFolder(kUser);
  EXPECT_EQ(Adjust(fs), GameConfigAdjustment::Created);
  // Spelled out instead of taken from DEFAULT_GAME_CONFIG_TEXT, so that a change to that text is
  // noticed. The literal's own terminator is not part of the string, hence the zero added below.
  const std::string expected =
      "<HALCYON Config File>\r\n<Version>\r\nGuidVersion\t538050324\r\nConfigVersion\t2\r\n"
      "CutsceneMovieOpening\t1";
  EXPECT_EQ(fs.FileContents(kConfig), expected + '\0');
}

TEST(GameConfigFixup, AFileThatCannotBeReadIsNeverReplaced) {
  MemoryBackupFileSystem fs;
  fs.AddFile(kConfig, "CutsceneMovieOpening\t0 and the player's own settings");
  // Only a file that is not there may be replaced by the default text; treating a refused open as
  // a missing file would cost the player all other settings.
  fs.FailOpens("ORVYN.cfg", EACCES);
  EXPECT_EQ(Adjust(fs), GameConfigAdjustment::Failed);
  EXPECT_EQ(fs.FileContents(kConfig), "CutsceneMovieOpening\t0 and the player's own settings");

  // Nor is anything else at the name: a folder, or a link, which is not followed.
  for (const bool link : {false, true}) {
    MemoryBackupFileSystem inTheWay;
    if (link)
      inTheWay.AddOther(kConfig);
    else
      inTheWay.AddFolder(kConfig);
    EXPECT_EQ(Adjust(inTheWay), GameConfigAdjustment::Failed);
    EXPECT_EQ(inTheWay.PathsUnder(kUser).size(), 1u);
  }
}

TEST(GameConfigFixup, AFailedWriteLeavesTheOldFile) {
  MemoryBackupFileSystem fs;
  fs.AddFile(kConfig, "CutsceneMovieOpening\t0");
  // The text has 22 bytes, so the write breaks off early; writing straight into the old file would
  // have left it cut short.
  fs.SetWriteBudget(5);
  EXPECT_EQ(Adjust(fs), GameConfigAdjustment::Failed);
  EXPECT_EQ(fs.FileContents(kConfig), "CutsceneMovieOpening\t0");
  EXPECT_EQ(fs.PathsUnder(kUser).size(), 1u);
}

}  // namespace
}  // namespace orvyn::configbackup
