// A backup never loses data silently: it stops with an error, and leaves any earlier archive at
// its path as it was, whenever what it would write could not be complete.

#include <gtest/gtest.h>

#include <cerrno>

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/character_folders.h"
#include "configbackup/archive/memory_backup_file_system.h"
#include "configbackup/archive/tests/archive_bytes.h"

namespace orvyn::configbackup {
namespace {

using testing::kArchive;
using testing::kFolder;
using testing::kUser;
// Makes the backup fail in one place after another and checks both the error code and what is left
// on disk. The fixture starts with a small player tree and an earlier archive; a test injects a
// fault into m_fs, runs WriteBackupArchive and passes the result to ExpectFailedAndOldArchiveKept.
// The exception is a settings file that cannot be opened, which the backup tolerates.
const std::string kOldArchive = "an earlier backup";

// The leading colons are needed: the using lines above show that this namespace has a testing
// namespace of its own, which would hide the one of GoogleTest.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fs.AddFile(kUser + "/ORVYN_BOOT.cfg", "boot");
    m_fs.AddFile(kFolder + "/HOTBAR.DAT", std::string(20000, 'h'), {1, 2, 3});
    m_fs.AddFile(kFolder + "/KEYS.DAT", "keys", {4, 5, 6});
    m_fs.AddFile(kArchive, kOldArchive);
  }

  // Listing the whole folder, not just reading the archive, also catches a partial or temporary
  // file left beside it.
  void ExpectFailedAndOldArchiveKept(int result, int expected = BACKUP_ERR_CREATE_ARCHIVE) {
    EXPECT_EQ(result, expected);
    EXPECT_EQ(m_fs.PathsUnder("/backup"), std::vector<std::string>{kArchive});
    EXPECT_EQ(m_fs.FileContents(kArchive), kOldArchive);
  }

  MemoryBackupFileSystem m_fs;
};

TEST_F(WriterTest, AMissingUserFolderIsReportedBeforeAnyFileIsMade) {
  MemoryBackupFileSystem fs;
  fs.AddFolder("/backup");
  EXPECT_EQ(WriteBackupArchive({fs, kUser}, kArchive), BACKUP_ERR_NO_USER_FOLDER);
  EXPECT_EQ(WriteBackupArchive({fs, std::nullopt}, kArchive), BACKUP_ERR_NO_USER_FOLDER);
  EXPECT_TRUE(fs.PathsUnder("/backup").empty());
}

TEST_F(WriterTest, AFileThatCannotBeOpenedIsStoredEmptyAndTheBackupGoesOn) {
  m_fs.FailOpens("KEYS.DAT", EACCES);
  ASSERT_EQ(WriteBackupArchive({m_fs, kUser}, kArchive), BACKUP_OK);

  MemoryBackupFileSystem target;
  target.AddFile(kArchive, *m_fs.FileContents(kArchive));
  // The entry stored for the unreadable file must not wipe out the local one, even though the
  // restore is asked to overwrite everything.
  target.AddFile(kFolder + "/KEYS.DAT", "keys of now", {0, 0, 0});
  ASSERT_EQ(RestoreBackupArchive({target, kUser}, kArchive, true), BACKUP_OK);
  EXPECT_EQ(target.FileContents(kFolder + "/HOTBAR.DAT"), std::string(20000, 'h'));
  EXPECT_EQ(target.FileContents(kFolder + "/KEYS.DAT"), "keys of now");
}

TEST_F(WriterTest, AReadErrorInsideAFileEndsTheBackup) {
  // The error comes at 8192 of the file's 20000 bytes, when part of it has already been read.
  // Unlike a failed open, this is fatal.
  m_fs.FailReads("HOTBAR.DAT", 8192, EIO);
  ExpectFailedAndOldArchiveKept(WriteBackupArchive({m_fs, kUser}, kArchive));
}

TEST_F(WriterTest, AWriteErrorOnTheArchiveEndsTheBackupWhereverItHappens) {
  // This tree must stay the same as the one in SetUp, because the size of its archive sets the
  // range of budgets below. Each budget short of that size has to fail.
  MemoryBackupFileSystem whole;
  whole.AddFile(kUser + "/ORVYN_BOOT.cfg", "boot");
  whole.AddFile(kFolder + "/HOTBAR.DAT", std::string(20000, 'h'), {1, 2, 3});
  whole.AddFile(kFolder + "/KEYS.DAT", "keys", {4, 5, 6});
  whole.AddFolder("/backup");
  ASSERT_EQ(WriteBackupArchive({whole, kUser}, kArchive), BACKUP_OK);
  const size_t size = whole.FileContents(kArchive)->size();
  // The disk fills up in the header, in a common record, in a character record, inside a
  // file's stream or in a field written back.
  for (uint64_t budget = 0; budget < size; ++budget) {
    SCOPED_TRACE(budget);
    // Puts the tree and the earlier archive back before each budget, since m_fs is shared by all
    // passes of the loop.
    SetUp();
    m_fs.SetWriteBudget(budget);
    ExpectFailedAndOldArchiveKept(WriteBackupArchive({m_fs, kUser}, kArchive));
  }
}

TEST_F(WriterTest, AnArchiveThatCannotTakeItsPlaceIsReported) {
  // Here the archive's contents can be written in full and only the final rename fails, so the new
  // file has to be removed again.
  m_fs.FailRenames(EACCES);
  ExpectFailedAndOldArchiveKept(WriteBackupArchive({m_fs, kUser}, kArchive));
  MemoryBackupFileSystem fs;
  fs.AddFolder(kUser);
  EXPECT_EQ(WriteBackupArchive({fs, kUser}, "/no/such/folder/x.fea"), BACKUP_ERR_CREATE_ARCHIVE);
  EXPECT_EQ(WriteBackupArchive({fs, kUser}, kUser), BACKUP_ERR_CREATE_ARCHIVE);
}

TEST_F(WriterTest, MoreCharactersThanTheHeaderCanCountFailTheBackup) {
  // The loop adds 65536 folders, one more than a 16-bit count can hold. The counter is 32 bits
  // wide because a 16-bit one would wrap to 0 and never end the loop.
  for (uint32_t i = 0; i <= 0xFFFF; ++i)
    m_fs.AddFolder(JoinPath(kUser, FormatCharacterFolderName(0x100000 + i)));
  ExpectFailedAndOldArchiveKept(WriteBackupArchive({m_fs, kUser}, kArchive));
}

TEST_F(WriterTest, AFileTooLargeToRestoreFailsTheBackup) {
  // One byte over the limit. Zeros compress to a small fraction of their size, so it is the
  // uncompressed size that has to trigger the failure.
  m_fs.AddFile(kFolder + "/HUGE.DAT", std::string(MAX_INFLATED_FILE_SIZE + 1, '\0'));
  ExpectFailedAndOldArchiveKept(WriteBackupArchive({m_fs, kUser}, kArchive));
}

}  // namespace
}  // namespace orvyn::configbackup
