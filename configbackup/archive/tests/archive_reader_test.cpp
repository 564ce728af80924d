// Nothing in an archive is trusted: each kind of damage is refused before any file is touched.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/memory_backup_file_system.h"
#include "configbackup/archive/tests/archive_bytes.h"

namespace orvyn::configbackup {
namespace {

using testing::ArchiveBytes;
using testing::ArchiveFile;
using testing::Zlib;

using testing::kArchive;
using testing::kUser;
// The id in the name of kFolder, so that archived files are aimed at the folder that SetUp fills.
constexpr uint64_t kId = 0x00000000000000A1;
using testing::kFolder;
// Three different values, so that a mixed-up field shows when times are compared.
constexpr FileTimes kTimes{1000, 2000, 3000};

// A player's current settings, which a refused archive must leave exactly as they are.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fs.AddFile(kUser + "/ORVYN_BOOT.cfg", "boot settings");
    m_fs.AddFile(kUser + "/VEVOROZA.dat", "common settings");
    // The 0 would become a 1 if a refused archive still led to the adjustment of this file.
    m_fs.AddFile(kUser + "/ORVYN.cfg", "CutsceneMovieOpening\t0");
    m_fs.AddFile(kFolder + "/HOTBAR.DAT", "local hotbar", kTimes);
    m_fs.AddFolder("/backup");
  }

  // Looks only under /docs: Restore puts the archive under /backup between two snapshots, which
  // would otherwise always differ.
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    for (const std::string& path : m_fs.PathsUnder("/docs"))
      tree[path] = m_fs.FileContents(path).value_or("<folder>");
    return tree;
  }

  // Overwrites by default, so that a file left alone cannot be explained by the local folder being
  // newer than the archive.
  int Restore(const std::string& archive, bool overwriteAll = true) {
    m_fs.AddFile(kArchive, archive);
    return RestoreBackupArchive({m_fs, kUser}, kArchive, overwriteAll);
  }

  // A refusal leaves the tree as it was, which is why the tests can call this in a loop on one
  // fixture without setting the files up again.
  void ExpectRefused(const std::string& archive) {
    const auto before = Tree();
    EXPECT_EQ(Restore(archive), BACKUP_ERR_CORRUPT_ARCHIVE);
    EXPECT_EQ(Tree(), before);
  }

  MemoryBackupFileSystem m_fs;
};

// Two good common records and one character holding the file record that 'file' writes.
std::string WithFileRecord(const std::function<void(ArchiveBytes&)>& file) {
  ArchiveBytes bytes;
  bytes.Common("new boot").Common("new common");
  bytes.U64(5000).U64(kId).U32(1);
  // The end offset is known only once the file record is written, so a 0 holds its place and is
  // patched afterwards. Offset() includes the 16 header bytes, because end offsets count from the
  // start of the archive.
  const size_t endAt = bytes.Offset();
  bytes.U32(0);
  file(bytes);
  bytes.PatchU32(endAt, static_cast<uint32_t>(bytes.Offset()));
  return bytes.Finish(1);
}

std::string WithName(std::u16string_view name) {
  return WithFileRecord([&](ArchiveBytes& bytes) {
    // The stored size counts bytes with the terminator: HOTBAR.DAT has 10 units, so (10 + 1) * 2 =
    // 22. An empty name still gives 2.
    bytes.U64(1).U64(2).U64(3).U32(static_cast<uint32_t>((name.size() + 1) * 2));
    bytes.NameBytes(name).Record(Zlib("x"));
  });
}

// Shows that the helpers build an archive the reader accepts. Without this, the refusals below
// could come from a mistake in the helpers instead of the damage under test.
TEST_F(ReaderTest, ASoundArchiveIsRestored) {
  EXPECT_EQ(Restore(WithName(u"HOTBAR.DAT")), BACKUP_OK);
  EXPECT_EQ(m_fs.FileContents(kFolder + "/HOTBAR.DAT"), "x");
  EXPECT_EQ(m_fs.FileContents(kUser + "/ORVYN_BOOT.cfg"), "new boot");
}

TEST_F(ReaderTest, HostileNamesAreRefused) {
  // WithName gives each of these a correct size and terminator, so only the name itself can be the
  // reason for the refusal. The name with a zero inside is built with its length, 7, as the
  // literal alone would end after the A.
  const std::u16string names[] = {
      u"../ORVYN.DAT",
      u"..\\ORVYN.DAT",
      u"C:ORVYN.DAT",
      u"/etc/x.dat",
      u".",
      u"..",
      u"HOTBAR.TXT",
      u"HOTBAR.DA",
      u"",
      std::u16string(u"A\0B.DAT", 7),
      std::u16string(1, u'\xD800') + u".DAT",
      std::u16string(256, u'a') + u".DAT",  // 260 units and the terminator: 522 bytes
  };
  for (const std::u16string& name : names) {
    // Only a label for failure messages: each unit is cut down to one char.
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    ExpectRefused(WithName(name));
  }
}

// The names are laid down as raw bytes because WithName always writes a matching size. 0xFFFFFFF0
// is even, so it is not refused for being odd, and it would wrap if added to a 32-bit offset: 100
// + 0xFFFFFFF0 gives 84, a place inside the archive. The explicit lengths keep the zero bytes of
// the literals.
TEST_F(ReaderTest, NameSizesThatDisagreeWithTheRulesAreRefused) {
  struct Case {
    const char* what;
    uint32_t size;
    std::string bytes;
  } cases[] = {
      {"odd size", 11, std::string("A\0.\0D\0A\0T\0\0", 11)},
      {"no terminator", 10, std::string("A\0.\0D\0A\0T\0", 10)},
      {"above 520 bytes", 0xFFFFFFF0, std::string("A\0.\0D\0A\0T\0\0\0", 12)},
      {"zero size", 0, std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(WithFileRecord([&](ArchiveBytes& bytes) {
      bytes.U64(1).U64(2).U64(3).U32(c.size).Raw(c.bytes).Record(Zlib("x"));
    }));
  }
}

TEST_F(ReaderTest, NamesAreMatchedWithoutRegardToTheCaseOfTheirExtension) {
  EXPECT_EQ(Restore(WithName(u"macro.dAt")), BACKUP_OK);
  // The file is written with the spelling the archive has, not with an upper-case extension.
  EXPECT_EQ(m_fs.FileContents(kFolder + "/macro.dAt"), "x");
}

// Each case damages one thing in an otherwise good archive. The appended byte is a zero, which
// leaves the sum of the bytes as it was, so only the total size can reveal it.
TEST_F(ReaderTest, DamagedHeadersAreRefused) {
  const std::string good = WithName(u"HOTBAR.DAT");
  struct Case {
    const char* what;
    std::function<std::string()> make;
  } cases[] = {
      {"empty file", [] { return std::string(); }},
      {"short header", [&] { return good.substr(0, 15); }},
      {"wrong magic", [&] { return std::string(1, '\xC4') + good.substr(1); }},
      {"total size one more",
       [&] {
         std::string a = good;
         a[4]++;
         return a;
       }},
      {"checksum one less",
       [&] {
         std::string a = good;
         a[8]--;
         return a;
       }},
      {"a byte changed",
       [&] {
         // Offset 20 is the first byte of the first record's stream, after the header (16) and the
         // record's length (4). The header keeps its old checksum, which no longer fits.
         std::string a = good;
         a[20] ^= 1;
         return a;
       }},
      {"a byte appended", [&] { return good + '\0'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c.make());
  }
}

// One character with one file, its end offset moved by 'delta'.
std::string WithEndOffset(int delta) {
  ArchiveBytes bytes;
  bytes.MissingCommon().MissingCommon().Character(1, kId, {{u"A.DAT", "a", kTimes}});
  // Taken before the filler is added, since Offset() moves with each byte written.
  const auto end = static_cast<uint32_t>(bytes.Offset());
  // A byte after the record, so that a later end offset still lies inside the archive.
  if (delta > 0)
    bytes.Raw(std::string(delta, 'x'));
  // The end offset lies at 44: header 16, two empty common records 8, newest time 8, id 8, file
  // count 4. For a delta of -1 the unsigned sum wraps round to end - 1.
  return bytes.PatchU32(44, end + delta).Finish(1);
}

// Finish seals every case with a matching size and checksum, so the refusal has to come from
// reading the records. Offset 40 is the character's file count and 44 its end offset; the value 20
// points back into the common records, and 4000 beyond the archive.
TEST_F(ReaderTest, RecordsThatDisagreeWithTheirLengthsOrOffsetsAreRefused) {
  const std::string stream = Zlib("hotbar");
  struct Case {
    const char* what;
    std::string archive;
  } cases[] = {
      {"stream cut short",
       ArchiveBytes().Record(stream.substr(0, stream.size() - 1)).MissingCommon().Finish(0)},
      {"byte after the stream", ArchiveBytes().Record(stream + 'x').MissingCommon().Finish(0)},
      {"damaged stream", ArchiveBytes().Record("not a zlib stream").MissingCommon().Finish(0)},
      {"length past the end", ArchiveBytes().U32(1000).Raw(stream).Finish(0)},
      {"one character counted, none there",
       ArchiveBytes().MissingCommon().MissingCommon().Finish(1)},
      {"bytes after the last record",
       ArchiveBytes().MissingCommon().MissingCommon().Raw("junk").Finish(0)},
      {"three common records", ArchiveBytes().Common("a").Common("b").Common("c").Finish(0, 3)},
      {"end offset one short", WithEndOffset(-1)},
      {"end offset one long", WithEndOffset(+1)},
      {"end offset before the record", ArchiveBytes()
                                           .MissingCommon()
                                           .MissingCommon()
                                           .Character(1, kId, {})
                                           .PatchU32(44, 20)
                                           .Finish(1)},
      {"end offset past the end", ArchiveBytes()
                                      .MissingCommon()
                                      .MissingCommon()
                                      .Character(1, kId, {})
                                      .PatchU32(44, 4000)
                                      .Finish(1)},
      {"more files counted than there are", ArchiveBytes()
                                                .MissingCommon()
                                                .MissingCommon()
                                                .Character(1, kId, {{u"A.DAT", "a", kTimes}})
                                                .PatchU32(40, 2)
                                                .Finish(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c.archive);
  }
}

TEST_F(ReaderTest, ARecordThatInflatesBeyondTheCapIsRefused) {
  // One byte above the cap. Level 1 is zlib's fastest, and a run of zeros still shrinks to a small
  // part of its size.
  const std::string bomb = Zlib(std::string(MAX_INFLATED_FILE_SIZE + 1, '\0'), 1);
  // Makes sure that the stored record is small, so that its inflated size is what gets it refused.
  ASSERT_LT(bomb.size(), 1000000u);
  ExpectRefused(ArchiveBytes().Record(bomb).MissingCommon().Finish(0));
}

TEST_F(ReaderTest, AnArchiveThatCannotBeOpenedOrReadIsReportedAsUnreadable) {
  EXPECT_EQ(RestoreBackupArchive({m_fs, kUser}, "/backup/missing.fea", true),
            BACKUP_ERR_OPEN_ARCHIVE);
  EXPECT_EQ(RestoreBackupArchive({m_fs, kUser}, "/backup", true), BACKUP_ERR_OPEN_ARCHIVE);
  // The archive itself is sound here: a read error must be reported as unreadable, not as corrupt.
  m_fs.FailReads("ORVYNconf", 100, EIO);
  const auto before = Tree();
  EXPECT_EQ(Restore(WithName(u"HOTBAR.DAT")), BACKUP_ERR_OPEN_ARCHIVE);
  EXPECT_EQ(Tree(), before);
}

// Both the newest time of 9000 and the overwrite flag speak for replacing HOTBAR.DAT, yet a length
// of 0 means there is nothing to put in its place. The times stored with it, 7, 8 and 9, must not
// be applied either.
TEST_F(ReaderTest, LengthZeroRecordsLeaveTheirTargetsAsTheyAre) {
  ArchiveFile missing{u"HOTBAR.DAT", "", {7, 8, 9}, true};
  const std::string archive =
      ArchiveBytes().MissingCommon().MissingCommon().Character(9000, kId, {missing}).Finish(1);
  EXPECT_EQ(Restore(archive), BACKUP_OK);
  EXPECT_EQ(m_fs.FileContents(kUser + "/ORVYN_BOOT.cfg"), "boot settings");
  EXPECT_EQ(m_fs.FileContents(kUser + "/VEVOROZA.dat"), "common settings");
  EXPECT_EQ(m_fs.FileContents(kFolder + "/HOTBAR.DAT"), "local hotbar");
  EXPECT_EQ(m_fs.TimesOf(kFolder + "/HOTBAR.DAT"), kTimes);
}

TEST_F(ReaderTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
  const std::string archive = ArchiveBytes()
                                  .Common("new boot")
                                  .Common("new common")
                                  .Character(9000, kId, {{u"HOTBAR.DAT", "new hotbar", kTimes}})
                                  .Finish(1);
  // Room for the boot settings only.
  m_fs.AddFile(kArchive, archive);
  // 8 + 4 = 12 bytes: "new boot" takes 8, and "new common" needs 10 but finds 4. The restore is
  // not undone as a whole, so the boot settings stay new while the file that failed keeps its old
  // contents.
  m_fs.SetWriteBudget(std::string("new boot").size() + 4);
  EXPECT_EQ(RestoreBackupArchive({m_fs, kUser}, kArchive, true), BACKUP_ERR_WRITE_SETTINGS);
  EXPECT_EQ(m_fs.FileContents(kUser + "/ORVYN_BOOT.cfg"), "new boot");
  EXPECT_EQ(m_fs.FileContents(kUser + "/VEVOROZA.dat"), "common settings");
  EXPECT_EQ(m_fs.FileContents(kFolder + "/HOTBAR.DAT"), "local hotbar");
  // No temporary file is left behind.
  for (const std::string& path : m_fs.PathsUnder(kUser))
    EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
}

TEST_F(ReaderTest, AUserFolderThatCannotBeMadeIsReported) {
  // A file system of its own, because the fixture's already has the user folder.
  MemoryBackupFileSystem fs;
  // A file where the parent of the user folder has to be, so the folder cannot be created.
  fs.AddFile("/docs/My Games", "a file in the way");
  fs.AddFile(kArchive, ArchiveBytes().Common("a").MissingCommon().Finish(0));
  EXPECT_EQ(RestoreBackupArchive({fs, kUser}, kArchive, true), BACKUP_ERR_NO_USER_FOLDER);
  EXPECT_EQ(RestoreBackupArchive({fs, std::nullopt}, kArchive, true), BACKUP_ERR_NO_USER_FOLDER);
}

}  // namespace
}  // namespace orvyn::configbackup
