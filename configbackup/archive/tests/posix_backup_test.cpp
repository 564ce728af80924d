// Backup and restore of real files: times to the nanosecond, links left alone, and faults of a
// real disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/file_time.h"
#include "configbackup/archive/posix_backup_file_system.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/file_times.h"

namespace orvyn::configbackup {
namespace {

namespace pfs = platform::fs;

class PosixBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvyn-backup-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    m_user = m_root + "/Documents/My Games/HALCYON - Tidewake";
    m_folder = m_user + "/orvyn_chr00000000000000a1";
    m_archive = m_root + "/backup/ORVYNconf.fea";
    std::filesystem::create_directories(m_folder);
    std::filesystem::create_directories(m_root + "/backup");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static pfs::FileTimes TimesOf(const std::string& path) {
    pfs::FileTimes times;
    EXPECT_EQ(pfs::GetFileTimes(path, false, times), 0) << path;
    return times;
  }
  std::vector<std::string> BackupFolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_root + "/backup"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  PosixBackupFileSystem m_fs;
  std::string m_root, m_user, m_folder, m_archive;
};

TEST_F(PosixBackupTest, FilesAndTheirTimesComeBackAndAnEqualTimeKeepsTheLocalFile) {
  Write(m_user + "/ORVYN_BOOT.cfg", "Language\t2\n");
  Write(m_folder + "/hotbar.dat", std::string(50000, 'h'));
  const pfs::TimePoint access{1690000000, 111111100};
  const pfs::TimePoint written{1700000000, 123456700};
  ASSERT_EQ(pfs::SetFileTimes(m_folder + "/hotbar.dat", access, written), 0);
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);
  EXPECT_EQ(BackupFolderEntries(), std::vector<std::string>{"ORVYNconf.fea"});

  std::filesystem::remove_all(m_root + "/Documents");
  ASSERT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, false), BACKUP_OK);
  EXPECT_EQ(Read(m_user + "/ORVYN_BOOT.cfg"), "Language\t2\n");
  const std::string restored = m_user + "/ORVYN_CHR00000000000000A1/hotbar.dat";
  // Before the file is read again, which moves its access time.
  EXPECT_EQ(TimesOf(restored).lastWrite, written);
  EXPECT_EQ(TimesOf(restored).lastAccess, access);
  EXPECT_EQ(Read(restored), std::string(50000, 'h'));
  EXPECT_EQ(Read(m_user + "/ORVYN.cfg").back(), '\0');

  // The restored folder is now exactly as new as the archive: a second restore leaves it.
  Write(restored, "played since");
  ASSERT_EQ(pfs::SetFileTimes(restored, access, written), 0);
  ASSERT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, false), BACKUP_OK);
  EXPECT_EQ(Read(restored), "played since");
  ASSERT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, true), BACKUP_OK);
  EXPECT_EQ(Read(restored), std::string(50000, 'h'));
}

TEST_F(PosixBackupTest, LinksAreNeitherBackedUpNorFollowed) {
  Write(m_root + "/outside.dat", "outside");
  ASSERT_EQ(::symlink((m_root + "/outside.dat").c_str(), (m_folder + "/LINK.DAT").c_str()), 0);
  std::filesystem::create_directories(m_root + "/elsewhere");
  Write(m_root + "/elsewhere/X.DAT", "x");
  ASSERT_EQ(
      ::symlink((m_root + "/elsewhere").c_str(), (m_user + "/ORVYN_CHR00000000000000B2").c_str()),
      0);
  Write(m_folder + "/REAL.DAT", "real");
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);

  const std::string restoredTo = m_root + "/restored";
  ASSERT_EQ(RestoreBackupArchive({m_fs, restoredTo}, m_archive, true), BACKUP_OK);
  std::vector<std::string> restored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(restoredTo))
    restored.push_back(entry.path().lexically_relative(restoredTo).string());
  std::sort(restored.begin(), restored.end());
  EXPECT_EQ(restored, (std::vector<std::string>{"ORVYN.cfg", "ORVYN_CHR00000000000000A1",
                                                "ORVYN_CHR00000000000000A1/REAL.DAT"}));
}

TEST_F(PosixBackupTest, DiskFaultsEndTheBackupAndLeaveNothingBehind) {
  Write(m_folder + "/HOTBAR.DAT", std::string(100000, 'h'));
  Write(m_archive, "an earlier backup");
  struct Case {
    const char* what;
    pfs::FaultRule rule;
  } cases[] = {
      {"full disk", pfs::FaultRule::Fail(pfs::FsOp::Write, ENOSPC, ".orvynconfig-")},
      {"short write", pfs::FaultRule::Shorten(pfs::FsOp::Write, 100, ".orvynconfig-")},
      {"unreadable settings", pfs::FaultRule::Fail(pfs::FsOp::Read, EIO, "HOTBAR.DAT", -1, 1)},
      {"failed flush", pfs::FaultRule::Fail(pfs::FsOp::Sync, EIO)},
      {"failed rename", pfs::FaultRule::Fail(pfs::FsOp::Rename, EXDEV)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pfs::FaultyFileSystem faulty;
    faulty.AddRule(c.rule);
    pfs::ScopedFileSystem scoped(faulty);
    EXPECT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_ERR_CREATE_ARCHIVE);
    EXPECT_EQ(Read(m_archive), "an earlier backup");
    EXPECT_EQ(BackupFolderEntries(), std::vector<std::string>{"ORVYNconf.fea"});
  }
}

TEST_F(PosixBackupTest, FileTimesConvertBothWays) {
  EXPECT_EQ(FileTimeFromUnixSeconds(1704067200), 133485408000000000u);
  EXPECT_EQ(FileTimeFromUnixSeconds(0), 116444736000000000u);
  EXPECT_EQ(FileTimeFromTimePoint({-11644473600, 0}), 0u);
  EXPECT_EQ(FileTimeFromTimePoint({-11644473601, 0}), 0u);
  EXPECT_EQ(FileTimeFromTimePoint({1704067200, 123456789}), 133485408001234567u);
  EXPECT_EQ(TimePointFromFileTime(133485408001234567), (pfs::TimePoint{1704067200, 123456700}));
  EXPECT_EQ(TimePointFromFileTime(0), (pfs::TimePoint{-11644473600, 0}));
}

}  // namespace
}  // namespace orvyn::configbackup
