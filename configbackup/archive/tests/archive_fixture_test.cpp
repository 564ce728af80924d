// The archive format byte for byte: what the writer makes of two small trees, and what the reader
// makes of those bytes and of every piece of them.

#include <gtest/gtest.h>

#include <map>

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/game_config_fixup.h"
#include "configbackup/archive/memory_backup_file_system.h"
#include "configbackup/archive/tests/archive_bytes.h"

namespace orvyn::configbackup {
namespace {

using testing::Hex;

// Counted in 100 ns steps from the start of 1601: (1704067200 Unix seconds + 11644473600) *
// 10000000.
constexpr FileTime kNewYear2024 = 133485408000000000;  // 2024-01-01 00:00:00 UTC
const std::string kPlayerUser = "/home/player/Documents/My Games/HALCYON - Tidewake";
const std::string kStickArchive = "/media/stick/ORVYNconf.fea";

// Takes ints because a value such as 0xC3 would be a narrowing error in a braced list of char.
// Zero bytes are kept, where a plain string literal would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values)
    bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Total size 0x18 = 24, checksum 0, then the 16-bit counts: 2 common records, 0 characters. The
// last 8 bytes are the two common records, each just a length of 0.
const std::string kEmptyArchive =
    Bytes({0xC3, 0x5D, 0x0F, 0xEA, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
           0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});

// ORVYN_BOOT.cfg "abc", no VEVOROZA.dat, character 0123456789ABCDEF with A.DAT "abc".
const std::string kOneCharacterArchive = Bytes({
    0xC3, 0x5D, 0x0F, 0xEA, 0x72, 0x00, 0x00, 0x00, 0xED, 0x16, 0x00, 0x00, 0x02, 0x00, 0x01,
    0x00, 0x0B, 0x00, 0x00, 0x00, 0x78, 0x9C, 0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01,
    0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x89, 0x76, 0x45, 0x3C, 0xDA, 0x01, 0xEF, 0xCD,
    0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0x01, 0x00, 0x00, 0x00, 0x72, 0x00, 0x00, 0x00, 0x00,
    0xC0, 0x89, 0x76, 0x45, 0x3C, 0xDA, 0x01, 0x00, 0xC0, 0x89, 0x76, 0x45, 0x3C, 0xDA, 0x01,
    0x00, 0xC0, 0x89, 0x76, 0x45, 0x3C, 0xDA, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x41, 0x00, 0x2E,
    0x00, 0x44, 0x00, 0x41, 0x00, 0x54, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x78, 0x9C,
    0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27,
});

// The digits are the id that the archive stores low byte first (EF CD AB ... 01). Must stay below
// kPlayerUser, since globals of one source file are initialised in the order of their definition.
const std::string kCharacterFolder = kPlayerUser + "/ORVYN_CHR0123456789ABCDEF";

void AddOneCharacterTree(MemoryBackupFileSystem& fs) {
  // Needs no times: a common record holds only a length and the data.
  fs.AddFile(kPlayerUser + "/ORVYN_BOOT.cfg", "abc");
  fs.AddFile(kCharacterFolder + "/A.DAT", "abc", {kNewYear2024, kNewYear2024, kNewYear2024});
}

// Every path under a folder with what it holds ("<folder>" for folders).
std::map<std::string, std::string> Tree(const MemoryBackupFileSystem& fs, const std::string& root) {
  std::map<std::string, std::string> tree;
  // Times are not part of the result, so two equal trees have the same paths and contents but may
  // differ in their times.
  for (const std::string& path : fs.PathsUnder(root))
    tree[path] = fs.FileContents(path).value_or("<folder>");
  return tree;
}

TEST(BackupArchiveBytes, AnEmptyUserFolderGivesTwoEmptyCommonRecordsAndNoCharacter) {
  MemoryBackupFileSystem fs;
  fs.AddFolder(kPlayerUser);
  fs.AddFolder("/media/stick");
  ASSERT_EQ(WriteBackupArchive({fs, kPlayerUser}, kStickArchive), BACKUP_OK);
  EXPECT_EQ(Hex(fs.FileContents(kStickArchive).value_or("")), Hex(kEmptyArchive));
}

// The size 0x72 = 114 is made up of the header 16, ORVYN_BOOT.cfg 15 (length 4, stream 11), the
// missing file 4, the character's head 24 and A.DAT 55 (times 24, name size 4, name 12, record
// 15). The character comes last, so its end offset is 114 too. The checksum 0x16ED = 5869 is the
// sum of all bytes after the header.
TEST(BackupArchiveBytes, OneCharacterTreeIsWrittenByteForByte) {
  MemoryBackupFileSystem fs;
  AddOneCharacterTree(fs);
  fs.AddFolder("/media/stick");
  ASSERT_EQ(WriteBackupArchive({fs, kPlayerUser}, kStickArchive), BACKUP_OK);
  EXPECT_EQ(Hex(fs.FileContents(kStickArchive).value_or("")), Hex(kOneCharacterArchive));
  // Nothing but the archive is left beside it.
  EXPECT_EQ(fs.PathsUnder("/media/stick"), std::vector<std::string>{kStickArchive});
}

TEST(BackupArchiveBytes, TheOneCharacterArchiveRestoresIntoAnEmptyPlace) {
  MemoryBackupFileSystem fs;
  fs.AddFile(kStickArchive, kOneCharacterArchive);
  ASSERT_EQ(RestoreBackupArchive({fs, kPlayerUser}, kStickArchive, false), BACKUP_OK);

  EXPECT_EQ(fs.FileContents(kPlayerUser + "/ORVYN_BOOT.cfg"), "abc");
  EXPECT_FALSE(fs.Exists(kPlayerUser + "/VEVOROZA.dat"));
  EXPECT_EQ(fs.FileContents(kCharacterFolder + "/A.DAT"), "abc");
  EXPECT_EQ(fs.TimesOf(kCharacterFolder + "/A.DAT"),
            (FileTimes{kNewYear2024, kNewYear2024, kNewYear2024}));
  EXPECT_EQ(fs.FileContents(kPlayerUser + "/ORVYN.cfg"), std::string(DEFAULT_GAME_CONFIG_TEXT));
  // ORVYN_BOOT.cfg, ORVYN.cfg, the character folder and A.DAT.
  EXPECT_EQ(fs.PathsUnder(kPlayerUser).size(), 4u);
}

TEST(BackupArchiveBytes, EveryTruncationIsRefusedAndChangesNothing) {
  for (size_t length = 0; length < kOneCharacterArchive.size(); ++length) {
    // Cut as it is, and cut with a header made to agree with what is left.
    std::vector<std::string> cuts = {kOneCharacterArchive.substr(0, length)};
    // With a matching size and checksum the header no longer gives the cut away, so the reader has
    // to find it in the records. At length 16 the body is empty although two common records and a
    // character are counted.
    if (length >= 16) {
      testing::ArchiveBytes resealed;
      resealed.Raw(kOneCharacterArchive.substr(16, length - 16));
      cuts.push_back(resealed.Finish(1));
    }
    for (const std::string& cut : cuts) {
      SCOPED_TRACE("length " + std::to_string(length));
      MemoryBackupFileSystem fs;
      fs.AddFile(kPlayerUser + "/ORVYN_BOOT.cfg", "mine");
      // A restore that got as far as adjusting this file would turn the 0 into a 1, and the tree
      // comparison would show it.
      fs.AddFile(kPlayerUser + "/ORVYN.cfg", "CutsceneMovieOpening\t0");
      fs.AddFile(kStickArchive, cut);
      const auto before = Tree(fs, kPlayerUser);
      EXPECT_EQ(RestoreBackupArchive({fs, kPlayerUser}, kStickArchive, true),
                BACKUP_ERR_CORRUPT_ARCHIVE);
      EXPECT_EQ(Tree(fs, kPlayerUser), before);
    }
  }
}

}  // namespace
}  // namespace orvyn::configbackup
