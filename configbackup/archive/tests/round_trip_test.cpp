// Backup then restore over the in-memory file system: what comes back, and which characters a
// restore replaces.

#include <gtest/gtest.h>

#include <map>

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/memory_backup_file_system.h"

namespace orvyn::configbackup {
namespace {

// Backs up a small player tree held in one in-memory file system, restores the archive into
// another, and compares paths, contents and file times. BackUp hands the archive over as a string
// and RestoreInto plants that string in the target, so nothing else passes from source to target.
// Several tests probe which character folders a restore may replace, a choice that rests on the
// newest file time in each folder. The archive lies outside kHomeUser, so Tree does not list it.
const std::string kHomeUser = "/home/p/Documents/My Games/HALCYON - Tidewake";
const std::string kHomeArchive = "/home/p/ORVYNconf.fea";
const std::string kFirst = kHomeUser + "/ORVYN_CHR00000000000000A1";
const std::string kSecond = kHomeUser + "/ORVYN_CHR00000000000000B2";
constexpr FileTimes kHotbarTimes{100, 200, 5000};
constexpr FileTimes kKeysTimes{101, 201, 4000};

void AddPlayerTree(MemoryBackupFileSystem& fs) {
  fs.AddFile(kHomeUser + "/ORVYN_BOOT.cfg", "Language\t1\n");
  // The explicit length of 4 keeps the bytes from the embedded zero on, which a string built from
  // the bare literal would lose.
  fs.AddFile(kHomeUser + "/VEVOROZA.dat", std::string("\x01\x02\0\x03", 4));
  fs.AddFile(kFirst + "/HOTBAR.DAT", std::string(10000, 'h'), kHotbarTimes);
  fs.AddFile(kFirst + "/keys.dat", "keys", kKeysTimes);
  fs.AddFolder(kSecond);  // a character with no settings yet
  // What the backup leaves alone.
  fs.AddFile(kFirst + "/notes.txt", "not settings");
  fs.AddOther(kFirst + "/LINK.DAT");
  fs.AddFolder(kFirst + "/FOLDER.DAT");
  fs.AddFile(kFirst + "/a:b.DAT", "a name Windows cannot hold");
  // A character folder's name ends in 16 hexadecimal digits, as in 00000000000000A1. These three
  // have 15 digits, a G among the 16, and 17 digits.
  fs.AddFile(kHomeUser + "/ORVYN_CHR00000000000000A", "too short");
  fs.AddFolder(kHomeUser + "/ORVYN_CHR00000000000000G1");
  fs.AddFolder(kHomeUser + "/ORVYN_CHR00000000000000A12");
}

// A folder has no contents, so it appears with a marker as its value. Comparing whole maps then
// catches unexpected paths as well as missing ones.
std::map<std::string, std::string> Tree(const MemoryBackupFileSystem& fs) {
  std::map<std::string, std::string> tree;
  for (const std::string& path : fs.PathsUnder(kHomeUser))
    tree[path] = fs.FileContents(path).value_or("<folder>");
  return tree;
}

// ASSERT_EQ can only be used in functions that return void. A failed backup is therefore recorded
// here and the calling test carries on, with an empty string if there is no file at the archive
// path.
std::string BackUp(MemoryBackupFileSystem& fs) {
  fs.AddFolder("/home/p");
  EXPECT_EQ(WriteBackupArchive({fs, kHomeUser}, kHomeArchive), BACKUP_OK);
  return fs.FileContents(kHomeArchive).value_or("");
}

// Puts the archive in place on each call, so a test can restore into the same target repeatedly.
int RestoreInto(MemoryBackupFileSystem& fs, const std::string& archive, bool overwriteAll) {
  fs.AddFile(kHomeArchive, archive);
  return RestoreBackupArchive({fs, kHomeUser}, kHomeArchive, overwriteAll);
}

TEST(BackupRoundTrip, AWholeTreeComesBackIntoAnEmptyPlace) {
  MemoryBackupFileSystem source;
  AddPlayerTree(source);
  const std::string archive = BackUp(source);

  MemoryBackupFileSystem target;
  ASSERT_EQ(RestoreInto(target, archive, false), BACKUP_OK);
  // The paths the backup skips are absent from this map. ORVYN.cfg is in it although the source
  // tree has none: after a restore it holds 96 characters of text and a closing zero byte, 97
  // bytes in all.
  const std::map<std::string, std::string> expected = {
      {kHomeUser + "/ORVYN_BOOT.cfg", "Language\t1\n"},
      {kHomeUser + "/VEVOROZA.dat", std::string("\x01\x02\0\x03", 4)},
      {kHomeUser + "/ORVYN.cfg",
       std::string("<HALCYON Config File>\r\n<Version>\r\nGuidVersion\t"
                   "538050324\r\nConfigVersion\t2\r\nCutsceneMovieOpening\t1",
                   96) +
           '\0'},
      {kFirst, "<folder>"},
      {kFirst + "/HOTBAR.DAT", std::string(10000, 'h')},
      {kFirst + "/keys.dat", "keys"},
      {kSecond, "<folder>"},
  };
  EXPECT_EQ(Tree(target), expected);
  EXPECT_EQ(target.TimesOf(kFirst + "/HOTBAR.DAT"), kHotbarTimes);
  EXPECT_EQ(target.TimesOf(kFirst + "/keys.dat"), kKeysTimes);
}

TEST(BackupRoundTrip, RestoringTwiceGivesTheSameFiles) {
  MemoryBackupFileSystem source;
  AddPlayerTree(source);
  const std::string archive = BackUp(source);
  // Restored files get their archived times back. Without overwriteAll the second run therefore
  // finds the first character as old as the archive and keeps it, while with it the character is
  // replaced again; both ways must end in the same tree.
  for (bool overwriteAll : {false, true}) {
    MemoryBackupFileSystem target;
    ASSERT_EQ(RestoreInto(target, archive, overwriteAll), BACKUP_OK);
    const auto once = Tree(target);
    ASSERT_EQ(RestoreInto(target, archive, overwriteAll), BACKUP_OK);
    EXPECT_EQ(Tree(target), once);
  }
}

// The first two times are 1 on both sides, so only the third can decide. The local folder must be
// strictly older to give way: 4999 against 5000 is replaced, while the tie at 5000 keeps the local
// file unless overwriteAll is set.
TEST(BackupRoundTrip, OnlyCharactersThatAreMissingOrOlderLocallyAreReplacedUnlessAllAreAsked) {
  MemoryBackupFileSystem source;
  source.AddFile(kFirst + "/HOTBAR.DAT", "archived", {1, 1, 5000});
  const std::string archive = BackUp(source);

  struct Case {
    const char* what;
    bool localFolder;
    FileTime localNewest;
    bool overwriteAll;
    const char* expected;
  } cases[] = {
      {"older locally", true, 4999, false, "archived"},
      {"as old locally", true, 5000, false, "local"},
      {"newer locally", true, 5001, false, "local"},
      {"missing locally", false, 0, false, "archived"},
      {"newer locally, all asked", true, 5001, true, "archived"},
      {"as old locally, all asked", true, 5000, true, "archived"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBackupFileSystem target;
    target.AddFolder(kHomeUser);
    // Without a local folder localNewest is not used, which is why that case can leave it at 0.
    if (c.localFolder)
      target.AddFile(kFirst + "/HOTBAR.DAT", "local", {1, 1, c.localNewest});
    ASSERT_EQ(RestoreInto(target, archive, c.overwriteAll), BACKUP_OK);
    EXPECT_EQ(target.FileContents(kFirst + "/HOTBAR.DAT"), c.expected);
  }
}

// Comparing file by file would keep the local A.DAT, since 6999 is later than its archived 3000.
// The folders are compared as wholes, 6999 against 7000, so the archive wins.
TEST(BackupRoundTrip, TheNewestTimeOfAFolderIsItsNewestFile) {
  MemoryBackupFileSystem source;
  source.AddFile(kFirst + "/A.DAT", "a", {1, 1, 3000});
  source.AddFile(kFirst + "/B.DAT", "b", {1, 1, 7000});
  const std::string archive = BackUp(source);
  // A local folder whose newest file is older than the archive's newest, though newer than
  // the archive's other file, is replaced.
  MemoryBackupFileSystem target;
  target.AddFile(kFirst + "/A.DAT", "local a", {1, 1, 6999});
  ASSERT_EQ(RestoreInto(target, archive, false), BACKUP_OK);
  EXPECT_EQ(target.FileContents(kFirst + "/A.DAT"), "a");
  EXPECT_EQ(target.FileContents(kFirst + "/B.DAT"), "b");
}

TEST(BackupRoundTrip, FoldersAndFilesNamedInAnotherCaseAreTheSameOnes) {
  const std::string lowerFolder = kHomeUser + "/orvyn_chr00000000000000a1";
  MemoryBackupFileSystem source;
  source.AddFile(lowerFolder + "/hotbar.dat", "archived", {1, 1, 5000});
  const std::string archive = BackUp(source);

  MemoryBackupFileSystem target;
  target.AddFile(lowerFolder + "/HOTBAR.DAT", "local", {1, 1, 10});
  ASSERT_EQ(RestoreInto(target, archive, false), BACKUP_OK);
  // The archived contents go into the file that is already there, under its local spelling. The
  // next two checks make sure that no second file or folder differing only in case has appeared
  // beside it.
  EXPECT_EQ(target.FileContents(lowerFolder + "/HOTBAR.DAT"), "archived");
  EXPECT_FALSE(target.Exists(lowerFolder + "/hotbar.dat"));
  EXPECT_FALSE(target.Exists(kFirst));

  // Without a local folder the character's folder is named with upper-case digits.
  MemoryBackupFileSystem empty;
  ASSERT_EQ(RestoreInto(empty, archive, false), BACKUP_OK);
  // The file, unlike its folder, keeps the spelling it had in the archive.
  EXPECT_EQ(empty.FileContents(kFirst + "/hotbar.dat"), "archived");
}

// The sizes lie at and around 4096, with the empty file and the double block added. The last one,
// 3 * 4096 + 17 = 12305, ends 17 bytes into a fourth block.
TEST(BackupRoundTrip, FilesOfEverySizeAroundTheBufferComeBackWhole) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{8192},
                      size_t{3 * 4096 + 17}}) {
    SCOPED_TRACE(size);
    std::string contents(size, '\0');
    // Text that compresses poorly, so the stream also spans several output buffers.
    uint32_t state = static_cast<uint32_t>(size) + 1;
    // Each byte is the top byte of a 32-bit linear congruential generator, whose unsigned overflow
    // simply wraps. For size 1 the state starts at 2, becomes 2207042835 and gives the byte 131.
    // The seed depends on the size alone, so a failing size fails again with the same data.
    for (char& c : contents) {
      state = state * 1103515245 + 12345;
      c = static_cast<char>(state >> 24);
    }
    MemoryBackupFileSystem source;
    source.AddFile(kFirst + "/DATA.DAT", contents);
    const std::string archive = BackUp(source);
    MemoryBackupFileSystem target;
    ASSERT_EQ(RestoreInto(target, archive, false), BACKUP_OK);
    // FileContents returns an optional, so for size 0 this also requires that the empty file
    // exists.
    EXPECT_EQ(target.FileContents(kFirst + "/DATA.DAT"), contents);
  }
}

}  // namespace
}  // namespace orvyn::configbackup
