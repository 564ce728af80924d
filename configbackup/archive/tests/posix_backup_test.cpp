// Backup and restore of real files: times to the nanosecond, links left alone, and faults of a
// real disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/file_time.h"
#include "configbackup/archive/game_config_fixup.h"
#include "configbackup/archive/posix_backup_file_system.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/file_times.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::configbackup {
namespace {

namespace pfs = platform::fs;
using testsupport::NamesIn;
using testsupport::ReadText;
using testsupport::Utf8Path;
using testsupport::WriteText;

// A symbolic link at `link`, or the test is left out on a system that makes none (Wine reports
// success and makes nothing).
#define LINK_OR_SKIP(target, link)                                                                 \
  do {                                                                                             \
    const int linkResult = pfs::RealFileSystem().CreateSymlink((target), (link));                  \
    if (linkResult == ENOSYS || (linkResult == 0 && !std::filesystem::is_symlink(Utf8Path(link)))) \
      GTEST_SKIP() << "this system makes no symbolic links";                                       \
    ASSERT_EQ(linkResult, 0);                                                                      \
  } while (0)

class PosixBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Utf8Path(m_folder));
    std::filesystem::create_directories(Utf8Path(m_root + "/backup"));
  }

  // Whether the system keeps a creation time that a program sets (Windows does; Linux and Wine
  // do not).
  bool KeepsSetCreationTimes() const {
    const std::string probe = m_root + "/probe";
    WriteText(probe, "");
    const pfs::TimePoint creation{1600000000, 0};
    pfs::FileTimes times;
    const bool kept = pfs::SetFileTimes(probe, {creation, creation, {1650000000, 0}}) == 0 &&
                      pfs::GetFileTimes(probe, false, times) == 0 && times.creation == creation;
    std::filesystem::remove(Utf8Path(probe));
    return kept;
  }

  static pfs::FileTimes TimesOf(const std::string& path) {
    pfs::FileTimes times;
    EXPECT_EQ(pfs::GetFileTimes(path, false, times), 0) << path;
    return times;
  }

  PosixBackupFileSystem m_fs;
  testsupport::TempFolder m_temp{"orvyn-backup"};
  std::string m_root = m_temp.Root();
  std::string m_user = m_root + "/Documents/My Games/HALCYON - Tidewake";
  std::string m_folder = m_user + "/orvyn_chr00000000000000a1";
  std::string m_archive = m_root + "/backup/ORVYNconf.fea";
};

TEST_F(PosixBackupTest, FilesAndTheirTimesComeBackAndAnEqualTimeKeepsTheLocalFile) {
  WriteText(m_user + "/ORVYN_BOOT.cfg", "Language\t2\n");
  WriteText(m_folder + "/hotbar.dat", std::string(50000, 'h'));
  const pfs::TimePoint access{1690000000, 111111100};
  const pfs::TimePoint written{1700000000, 123456700};
  ASSERT_EQ(pfs::SetFileTimes(m_folder + "/hotbar.dat", access, written), 0);
  const pfs::TimePoint created = TimesOf(m_folder + "/hotbar.dat").creation;
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);
  EXPECT_EQ(NamesIn(m_root + "/backup"), std::vector<std::string>{"ORVYNconf.fea"});

  std::filesystem::remove_all(Utf8Path(m_root + "/Documents"));
  ASSERT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, false), BACKUP_OK);
  EXPECT_EQ(ReadText(m_user + "/ORVYN_BOOT.cfg"), "Language\t2\n");
  const std::string restored = m_user + "/ORVYN_CHR00000000000000A1/hotbar.dat";
  // Before the file is read again, which moves its access time.
  EXPECT_EQ(TimesOf(restored).lastWrite, written);
  EXPECT_EQ(TimesOf(restored).lastAccess, access);
  if (KeepsSetCreationTimes()) {
    EXPECT_EQ(TimesOf(restored).creation, created);
  }
  EXPECT_EQ(ReadText(restored), std::string(50000, 'h'));
  EXPECT_EQ(ReadText(m_user + "/ORVYN.cfg").back(), '\0');

  // The restored folder is now exactly as new as the archive: a second restore leaves it.
  WriteText(restored, "played since");
  ASSERT_EQ(pfs::SetFileTimes(restored, access, written), 0);
  ASSERT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, false), BACKUP_OK);
  EXPECT_EQ(ReadText(restored), "played since");
  ASSERT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, true), BACKUP_OK);
  EXPECT_EQ(ReadText(restored), std::string(50000, 'h'));
}

TEST_F(PosixBackupTest, LinksAreNeitherBackedUpNorFollowed) {
  WriteText(m_root + "/outside.dat", "outside");
  LINK_OR_SKIP(m_root + "/outside.dat", m_folder + "/LINK.DAT");
  std::filesystem::create_directories(Utf8Path(m_root + "/elsewhere"));
  WriteText(m_root + "/elsewhere/X.DAT", "x");
  LINK_OR_SKIP(m_root + "/elsewhere", m_user + "/ORVYN_CHR00000000000000B2");
  WriteText(m_folder + "/REAL.DAT", "real");
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);

  const std::string restoredTo = m_root + "/restored";
  ASSERT_EQ(RestoreBackupArchive({m_fs, restoredTo}, m_archive, true), BACKUP_OK);
  std::vector<std::string> restored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Utf8Path(restoredTo))) {
    restored.push_back(
        testsupport::GenericUtf8Text(entry.path().lexically_relative(Utf8Path(restoredTo))));
  }
  std::sort(restored.begin(), restored.end());
  EXPECT_EQ(restored, (std::vector<std::string>{"ORVYN.cfg", "ORVYN_CHR00000000000000A1",
                                                "ORVYN_CHR00000000000000A1/REAL.DAT"}));
}

TEST_F(PosixBackupTest, DiskFaultsEndTheBackupAndLeaveNothingBehind) {
  WriteText(m_folder + "/HOTBAR.DAT", std::string(100000, 'h'));
  WriteText(m_archive, "an earlier backup");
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
    EXPECT_EQ(ReadText(m_archive), "an earlier backup");
    EXPECT_EQ(NamesIn(m_root + "/backup"), std::vector<std::string>{"ORVYNconf.fea"});
  }
}

// A restore that could not write a file says so; the file it could not write is the old one and
// no temporary file is left.
TEST_F(PosixBackupTest, DiskFaultsDuringARestoreAreReportedAndTheOldFilesStay) {
  WriteText(m_user + "/ORVYN_BOOT.cfg", "backed up");
  WriteText(m_folder + "/HOTBAR.DAT", std::string(100000, 'h'));
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);
  struct Case {
    const char* what;
    pfs::FaultRule rule;
  } cases[] = {
      {"no temporary file", pfs::FaultRule::Fail(pfs::FsOp::Open, EACCES, ".orvynconfig-")},
      {"full disk", pfs::FaultRule::Fail(pfs::FsOp::Write, ENOSPC, ".orvynconfig-")},
      {"short write", pfs::FaultRule::Shorten(pfs::FsOp::Write, 4, ".orvynconfig-")},
      {"failed flush", pfs::FaultRule::Fail(pfs::FsOp::Sync, EIO, ".orvynconfig-")},
      {"failed close", pfs::FaultRule::Fail(pfs::FsOp::Close, EIO, ".orvynconfig-")},
      {"failed rename", pfs::FaultRule::Fail(pfs::FsOp::Rename, EXDEV, ".orvynconfig-")},
      {"no character folder", pfs::FaultRule::Fail(pfs::FsOp::MakeDirectory, EACCES, "ORVYN_CHR")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(m_user + "/ORVYN_BOOT.cfg", "played since");
    WriteText(m_folder + "/HOTBAR.DAT", "played since");
    if (c.rule.op == pfs::FsOp::MakeDirectory)
      std::filesystem::remove_all(Utf8Path(m_folder));
    pfs::FaultyFileSystem faulty;
    faulty.AddRule(c.rule);
    pfs::ScopedFileSystem scoped(faulty);
    EXPECT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, true), BACKUP_ERR_WRITE_SETTINGS);
    if (c.rule.op != pfs::FsOp::MakeDirectory) {
      EXPECT_EQ(ReadText(m_user + "/ORVYN_BOOT.cfg"), "played since");
      EXPECT_EQ(ReadText(m_folder + "/HOTBAR.DAT"), "played since");
      EXPECT_EQ(NamesIn(m_folder), std::vector<std::string>{"HOTBAR.DAT"});
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Utf8Path(m_user))) {
      const std::string path = testsupport::Utf8Text(entry.path());
      EXPECT_EQ(path.find(".orvynconfig-"), std::string::npos) << path;
    }
  }
}

// The backup passes over a character folder that is a link; a restore does not write through
// one either: a real folder takes the link's place, and what the link points to stays as it was.
TEST_F(PosixBackupTest, ARestoreNeverWritesThroughALinkedCharacterFolder) {
  WriteText(m_folder + "/HOTBAR.DAT", "backed up");
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);
  const std::string elsewhere = m_root + "/synced/character";
  std::filesystem::create_directories(Utf8Path(elsewhere));
  WriteText(elsewhere + "/HOTBAR.DAT", "kept elsewhere");
  const std::string linked = m_user + "/ORVYN_CHR00000000000000A1";
  for (bool overwriteAll : {false, true}) {
    SCOPED_TRACE(overwriteAll);
    std::filesystem::remove_all(Utf8Path(m_folder));
    std::filesystem::remove_all(Utf8Path(linked));
    LINK_OR_SKIP(elsewhere, linked);
    ASSERT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, overwriteAll), BACKUP_OK);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(Utf8Path(linked))));
    EXPECT_EQ(ReadText(linked + "/HOTBAR.DAT"), "backed up");
    EXPECT_EQ(NamesIn(elsewhere), std::vector<std::string>{"HOTBAR.DAT"});
    EXPECT_EQ(ReadText(elsewhere + "/HOTBAR.DAT"), "kept elsewhere");
  }
}

// Another program swaps the character folder for a link while its files are restored (at the
// first file's rename): the rest still goes into the folder the restore opened, wherever it now
// is, and nothing reaches what the link points to.
TEST_F(PosixBackupTest, ACharacterFolderSwappedForALinkMidRestoreSendsNoFileThroughTheLink) {
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT"})
    WriteText(m_folder + "/" + name, std::string("backed up ") + name);
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);
  const std::string outside = m_root + "/outside";
  std::filesystem::create_directories(Utf8Path(outside));
  WriteText(outside + "/KEPT.DAT", "outside");
  LINK_OR_SKIP(outside, m_root + "/probe-link");

  struct Case {
    const char* what;
    bool folderThere;  // else the restore makes it
    std::string folder;
  } cases[] = {
      {"the player's folder", true, m_folder},
      {"a folder the restore made", false, m_user + "/ORVYN_CHR00000000000000A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string aside = m_root + "/moved-aside";
    std::filesystem::remove_all(Utf8Path(aside));
    std::filesystem::remove_all(Utf8Path(m_user));
    if (c.folderThere)
      WriteText(c.folder + "/A.DAT", "played since");
    bool swapped = false;
    pfs::FaultyFileSystem faulty;
    faulty.AddRule(pfs::FaultRule::Run(pfs::FsOp::Rename, "00000000000000", [&] {
      std::error_code error;
      std::filesystem::rename(Utf8Path(c.folder), Utf8Path(aside), error);
      swapped = !error && pfs::RealFileSystem().CreateSymlink(outside, c.folder) == 0;
    }));
    {
      pfs::ScopedFileSystem scoped(faulty);
      EXPECT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, true), BACKUP_OK);
    }
    EXPECT_EQ(NamesIn(outside), std::vector<std::string>{"KEPT.DAT"});
    EXPECT_EQ(ReadText(outside + "/KEPT.DAT"), "outside");
    ASSERT_TRUE(swapped);
    EXPECT_EQ(NamesIn(aside), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"})
      EXPECT_EQ(ReadText(aside + "/" + name), std::string("backed up ") + name);
  }
}

// Another program moves the user folder away while a restore runs (at its first rename) and puts
// a link to a folder elsewhere in its place: the configuration file is adjusted in the folder the
// settings went into, wherever it now is, and nothing the link points to changes.
TEST_F(PosixBackupTest, AUserFolderSwappedForALinkMidRestoreIsAdjustedWhereTheSettingsWent) {
  WriteText(m_user + "/ORVYN_BOOT.cfg", "backed up");
  WriteText(m_folder + "/HOTBAR.DAT", "backed up");
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);
  const std::string outside = m_root + "/outside";
  std::filesystem::create_directories(Utf8Path(outside));
  const std::string outsideConfig = "CutsceneMovieOpening\t0 elsewhere";
  WriteText(outside + "/ORVYN.cfg", outsideConfig);
  LINK_OR_SKIP(outside, m_root + "/probe-link");

  struct Case {
    const char* what;
    std::optional<std::string> before;  // the user folder's configuration file, if any
    std::string after;
  } cases[] = {
      {"a configuration file that replays the movie", "CutsceneMovieOpening\t0",
       "CutsceneMovieOpening\t1"},
      {"no configuration file", std::nullopt, std::string(DEFAULT_GAME_CONFIG_TEXT)},
  };
  const std::string aside = m_root + "/moved-aside";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Utf8Path(aside));
    std::filesystem::remove_all(Utf8Path(m_user));  // a link goes, not what it points to
    std::filesystem::create_directories(Utf8Path(m_user));
    WriteText(m_user + "/ORVYN_BOOT.cfg", "played since");
    if (c.before)
      WriteText(m_user + "/ORVYN.cfg", *c.before);
    bool swapped = false;
    pfs::FaultyFileSystem faulty;
    faulty.AddRule(pfs::FaultRule::Run(pfs::FsOp::Rename, {}, [&] {
      std::error_code error;
      std::filesystem::rename(Utf8Path(m_user), Utf8Path(aside), error);
      swapped = !error && pfs::RealFileSystem().CreateSymlink(outside, m_user) == 0;
    }));
    {
      pfs::ScopedFileSystem scoped(faulty);
      EXPECT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, true), BACKUP_OK);
    }
    ASSERT_TRUE(swapped);
    EXPECT_EQ(NamesIn(outside), std::vector<std::string>{"ORVYN.cfg"});
    EXPECT_EQ(ReadText(outside + "/ORVYN.cfg"), outsideConfig);
    EXPECT_EQ(ReadText(aside + "/ORVYN_BOOT.cfg"), "backed up");
    EXPECT_EQ(ReadText(aside + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT"), "backed up");
    EXPECT_EQ(ReadText(aside + "/ORVYN.cfg"), c.after);
  }
}

// A configuration file the restore cannot adjust without going through a link is left as it is,
// and the restore says that it did not do all it should.
TEST_F(PosixBackupTest, AConfigurationFileThatIsALinkIsNotAdjustedAndTheRestoreSaysSo) {
  WriteText(m_user + "/ORVYN_BOOT.cfg", "backed up");
  ASSERT_EQ(WriteBackupArchive({m_fs, m_user}, m_archive), BACKUP_OK);
  const std::string elsewhere = m_root + "/synced.cfg";
  WriteText(elsewhere, "CutsceneMovieOpening\t0");
  LINK_OR_SKIP(elsewhere, m_user + "/ORVYN.cfg");
  EXPECT_EQ(RestoreBackupArchive({m_fs, m_user}, m_archive, true), BACKUP_ERR_WRITE_SETTINGS);
  EXPECT_EQ(ReadText(m_user + "/ORVYN_BOOT.cfg"), "backed up");
  EXPECT_TRUE(std::filesystem::is_symlink(Utf8Path(m_user + "/ORVYN.cfg")));
  EXPECT_EQ(ReadText(elsewhere), "CutsceneMovieOpening\t0");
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
