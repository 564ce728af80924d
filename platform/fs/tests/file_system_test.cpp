/*
 * Runs the real file system, a fault-injecting one, a mount table reader and the switch for the
 * current file system through what they promise. Calls answer 0 or an errno value and hand results
 * back through output parameters, so a test checks the number and then looks at the disk by
 * another way, such as ReadText or std::filesystem. Tests that need files build their own
 * temporary folder. Handles given out by the faulty file system obey its rules too. Link cases run
 * only where links can be made.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/fs/faulty_file_system.h"
#include "platform/fs/mount_table.h"
#include "platform/fs/native_file_system.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::platform::fs {
namespace {

using testsupport::ReadText;
using testsupport::WriteText;
using TempDir = testsupport::TempFolder;

// Some systems cannot make symbolic links (ENOSYS); the cases about links are then left out.
bool LinksAreMade(int createRc) {
  // An error besides ENOSYS fails the test that asked, yet still returns false, so the link cases
  // after it are left out rather than run on a link that is not there.
  EXPECT_TRUE(createRc == 0 || createRc == ENOSYS) << createRc;
  return createRc == 0;
}

// Compares element by element as filesystem paths, without touching the disk: "a//b" equals "a/b",
// and on Windows a backslash equals a slash. Comparing text would fail on a link target that comes
// back in the system's own spelling.
bool SamePath(const std::string& a, const std::string& b) {
  return testsupport::Utf8Path(a) == testsupport::Utf8Path(b);
}

TEST(NativeFileSystem, DispositionsDecideWhatAnOpenDoesToExistingAndMissingFiles) {
  struct Case {
    Disposition disposition;
    bool exists;
    int expectedError;
    std::string contentsAfter;  // of an existing "old" file; "" when created or truncated
  } cases[] = {
      {Disposition::OpenExisting, false, ENOENT, ""}, {Disposition::OpenExisting, true, 0, "old"},
      {Disposition::CreateAlways, true, 0, ""},       {Disposition::CreateAlways, false, 0, ""},
      {Disposition::OpenAlways, true, 0, "old"},      {Disposition::OpenAlways, false, 0, ""},
      {Disposition::CreateNew, true, EEXIST, "old"},  {Disposition::CreateNew, false, 0, ""},
  };
  NativeFileSystem fs;
  for (const auto& c : cases) {
    // A fresh folder for each case, so a file left by one case cannot turn the next "missing" case
    // into an existing one.
    TempDir dir;
    std::string path = dir / "f";
    if (c.exists)
      WriteText(path, "old");
    std::unique_ptr<FileHandle> handle;
    EXPECT_EQ(fs.Open(path, Access::ReadWrite, c.disposition, handle), c.expectedError)
        << static_cast<int>(c.disposition) << " exists=" << c.exists;
    EXPECT_EQ(handle != nullptr, c.expectedError == 0);
    handle.reset();
    // Leaves out only OpenExisting on a missing file, where there is nothing to read. A refused
    // CreateNew is still checked: the file must keep "old" after EEXIST.
    if (c.expectedError == 0 || c.exists) {
      EXPECT_EQ(ReadText(path), c.contentsAfter);
    }
  }
}

TEST(NativeFileSystem, HandleReadsWritesSeeksAndReportsItsSize) {
  TempDir dir;
  NativeFileSystem fs;
  std::unique_ptr<FileHandle> handle;
  ASSERT_EQ(fs.Open(dir / "f", Access::ReadWrite, Disposition::CreateAlways, handle), 0);
  size_t done = 0;
  ASSERT_EQ(handle->Write("hello world", 11, done), 0);
  EXPECT_EQ(done, 11u);
  int64_t position = -1;
  // Five bytes back from the end of eleven is offset 6, where "world" begins.
  ASSERT_EQ(handle->Seek(-5, SeekOrigin::End, position), 0);
  EXPECT_EQ(position, 6);
  char buffer[16] = {};
  ASSERT_EQ(handle->Read(buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), "world");
  ASSERT_EQ(handle->Read(buffer, sizeof buffer, done), 0);
  EXPECT_EQ(done, 0u);
  uint64_t size = 0;
  ASSERT_EQ(handle->GetSize(size), 0);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(handle->Sync(), 0);
  EXPECT_EQ(handle->Close(), 0);
  EXPECT_EQ(handle->Close(), 0);
}

TEST(NativeFileSystem, SetSizeCutsOrLengthensAndLeavesThePosition) {
  TempDir dir;
  NativeFileSystem fs;
  std::unique_ptr<FileHandle> handle;
  ASSERT_EQ(fs.Open(dir / "f", Access::ReadWrite, Disposition::CreateAlways, handle), 0);
  size_t done = 0;
  ASSERT_EQ(handle->Write("hello world", 11, done), 0);
  // The write left the position at 11. Cutting to 5 puts the end of the file before it, and the
  // position must not be drawn back.
  ASSERT_EQ(handle->SetSize(5), 0);
  int64_t position = -1;
  ASSERT_EQ(handle->Seek(0, SeekOrigin::Current, position), 0);
  EXPECT_EQ(position, 11);
  ASSERT_EQ(handle->SetSize(7), 0);
  handle.reset();
  // The length is given because a string built from the literal alone would stop at the first zero
  // byte and hide the two that were added.
  EXPECT_EQ(ReadText(dir / "f"), std::string("hello\0\0", 7));

  // The rule is added to the wrapper but met through a handle it opened, which shows that SetSize
  // on such a handle consults the rules.
  FaultyFileSystem faulty(fs);
  faulty.AddRule(FaultRule::Fail(FsOp::SetSize, EIO, "f"));
  ASSERT_EQ(faulty.Open(dir / "f", Access::ReadWrite, Disposition::OpenExisting, handle), 0);
  EXPECT_EQ(handle->SetSize(0), EIO);
}

TEST(NativeFileSystem, AFolderDoesNotOpenAsAFile) {
  TempDir dir;
  NativeFileSystem fs;
  std::unique_ptr<FileHandle> handle;
  // POSIX systems let a folder be opened for reading, so a plain open would succeed here; the
  // refusal has to be made on top of it.
  EXPECT_EQ(fs.Open(dir.Root(), Access::Read, Disposition::OpenExisting, handle), EISDIR);
  EXPECT_EQ(handle, nullptr);
}

TEST(NativeFileSystem, RenameReplacesWhileRenameNoReplaceRefuses) {
  TempDir dir;
  NativeFileSystem fs;
  WriteText(dir / "a", "A");
  WriteText(dir / "b", "B");
  EXPECT_EQ(fs.RenameNoReplace(dir / "a", dir / "b"), EEXIST);
  EXPECT_EQ(ReadText(dir / "b"), "B");
  EXPECT_EQ(ReadText(dir / "a"), "A");
  EXPECT_EQ(fs.RenameNoReplace(dir / "a", dir / "c"), 0);
  EXPECT_EQ(ReadText(dir / "c"), "A");
  EXPECT_EQ(fs.Rename(dir / "c", dir / "b"), 0);
  EXPECT_EQ(ReadText(dir / "b"), "A");
  FileStatus status;
  EXPECT_EQ(fs.Status(dir / "c", false, status), ENOENT);
  EXPECT_EQ(status.kind, EntryKind::Missing);
}

TEST(NativeFileSystem, LinksAreSeenAsLinksUnlessStatusFollowsThem) {
  TempDir dir;
  NativeFileSystem fs;
  ASSERT_EQ(fs.MakeDirectory(dir / "target"), 0);
  WriteText(dir / "target/inside", "x");
  if (!LinksAreMade(fs.CreateSymlink(dir / "target", dir / "link")))
    GTEST_SKIP() << "this system makes no symbolic links";
  WriteText(dir / "file", "12345");

  std::vector<DirEntry> entries;
  ASSERT_EQ(fs.ListDirectory(dir.Root(), entries), 0);
  // Gathered in a map because a listing has no promised order. The exact comparison also shows
  // that "." and ".." are left out and that the folder beneath is not entered.
  std::map<std::string, EntryKind> kinds;
  for (const auto& e : entries)
    kinds[e.name] = e.kind;
  EXPECT_EQ(kinds, (std::map<std::string, EntryKind>{{"file", EntryKind::Regular},
                                                     {"link", EntryKind::Symlink},
                                                     {"target", EntryKind::Directory}}));
  FileStatus status;
  ASSERT_EQ(fs.Status(dir / "link", false, status), 0);
  EXPECT_EQ(status.kind, EntryKind::Symlink);
  ASSERT_EQ(fs.Status(dir / "link", true, status), 0);
  EXPECT_EQ(status.kind, EntryKind::Directory);
  std::string target;
  ASSERT_EQ(fs.ReadLink(dir / "link", target), 0);
  EXPECT_TRUE(SamePath(target, dir / "target")) << target;
  // Removing the link leaves what it points to.
  EXPECT_EQ(fs.Unlink(dir / "link"), 0);
  EXPECT_EQ(ReadText(dir / "target/inside"), "x");
}

TEST(NativeFileSystem, ResolvedPathsFollowLinksAndDropEverySpellingDetail) {
  TempDir dir;
  NativeFileSystem fs;
  ASSERT_EQ(fs.MakeDirectory(dir / "target"), 0);
  const bool links = LinksAreMade(fs.CreateSymlink(dir / "target", dir / "link"));
  const std::string expected = testsupport::GenericUtf8Text(
      std::filesystem::canonical(testsupport::Utf8Path(dir / "target")));
  const std::string relative = testsupport::Utf8Text(std::filesystem::relative(
      testsupport::Utf8Path(dir / "target"), std::filesystem::current_path()));
  std::vector<std::string> spellings = {dir / "target", dir.Root() + "//target", dir / "target/",
                                        dir / "target/."};
  // A working folder on another volume has no relative path to the target.
  if (!relative.empty())
    spellings.push_back(relative);
  if (links) {
    spellings.push_back(dir / "link");
    // Through the link, ".." is the parent of "target", and read as text it drops "link" again;
    // both ways end in the same folder here.
    spellings.push_back(dir / "link/../target");
  }
  for (const std::string& spelling : spellings) {
    std::string resolved;
    EXPECT_EQ(fs.ResolvePath(spelling, resolved), 0) << spelling;
    EXPECT_EQ(resolved, expected) << spelling;
  }
  std::string resolved;
  EXPECT_EQ(fs.ResolvePath(dir / "missing/target", resolved), ENOENT);
}

TEST(MountTable, TheLongestMountPointAboveThePathHoldsIt) {
  // Lines in the layout of Linux's mountinfo, where the fifth field is the mount point and a space
  // in it is written \040. The last line lacks the fields and must be passed over without spoiling
  // the others.
  const std::string table =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "30 22 8:2 / /home rw - ext4 /dev/sda2 rw\n"
      "31 22 8:3 / /home2 rw - ext4 /dev/sda3 rw\n"
      "32 30 8:4 / /home/pat/Game\\040Disk rw - ext4 /dev/sdb1 rw\n"
      "33 22 0:5 / /mnt rw - tmpfs tmpfs rw\n"
      "broken line\n";
  // A mount point counts only when it ends at a whole path element. "/homes/pat" starts with
  // "/home" as text but belongs to "/", and "/home/pat/Game Diskette" falls back to "/home", while
  // "/home/pat/Game Disk/My Games" lies under both "/home" and the longer mount point and takes
  // the longer.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/pat/Documents", "/home"},
      {"/home", "/home"},
      {"/home2/pat", "/home2"},
      {"/homes/pat", "/"},
      {"/home/pat/Game Disk/My Games", "/home/pat/Game Disk"},
      {"/home/pat/Game Diskette", "/home"},
      {"/mnt/x", "/mnt"},
      {"/usr/games", "/"},
  };
  for (const auto& [path, mountPoint] : cases)
    EXPECT_EQ(MountPointInTable(table, path), mountPoint) << path;
  EXPECT_EQ(MountPointInTable("", "/anything"), "/");
}

TEST(NativeFileSystem, FolderBeneathRefusesEveryLinkOnTheWay) {
  TempDir dir;
  TempDir outside;
  std::filesystem::create_directories(testsupport::Utf8Path(dir / "base/real/deeper"));
  WriteText(dir / "base/real/deeper/file", "inside");
  WriteText(outside / "file", "outside");
  NativeFileSystem fs;
  const bool links =
      LinksAreMade(fs.CreateSymlink(outside.Root(), dir / "base/linked")) &&
      LinksAreMade(fs.CreateSymlink(outside.Root(), dir / "base/real/linked")) &&
      LinksAreMade(fs.CreateSymlink(outside / "file", dir / "base/real/deeper/linked-file"));
  // Empty elements are tolerated, so "real//deeper/" opens and "" is the base itself, but "." and
  // ".." are refused with EINVAL even where they would stay inside. A link gives ELOOP also as the
  // last element, and a regular file gives ENOTDIR.
  struct Case {
    std::string relative;
    bool create;
    int expected;
  } cases[] = {
      {"", false, 0},
      {"real/deeper", false, 0},
      {"real//deeper/", false, 0},
      {"linked", false, ELOOP},
      {"linked/made", true, ELOOP},
      {"real/linked", false, ELOOP},
      {"real/deeper/file", false, ENOTDIR},
      {"missing", false, ENOENT},
      {"real/../real", false, EINVAL},
      {"./real", false, EINVAL},
  };
  for (const Case& c : cases) {
    // The link cases are told by the text "linked" in their path, so a new one must carry it as
    // well.
    if (!links && c.relative.find("linked") != std::string::npos)
      continue;
    std::unique_ptr<FolderHandle> folder;
    EXPECT_EQ(fs.OpenFolderBeneath(dir / "base", c.relative, c.create, folder), c.expected)
        << c.relative;
    EXPECT_EQ(folder != nullptr, c.expected == 0) << c.relative;
  }
  // "linked/made" was asked for with create set; had the link been followed, the folder would now
  // stand outside the base.
  EXPECT_FALSE(std::filesystem::exists(testsupport::Utf8Path(outside / "made")));

  std::unique_ptr<FolderHandle> folder;
  ASSERT_EQ(fs.OpenFolderBeneath(dir / "base", "real/deeper", false, folder), 0);
  std::unique_ptr<FileHandle> file;
  if (links) {
    EXPECT_EQ(folder->Open("linked-file", Access::ReadWrite, Disposition::OpenAlways, file), ELOOP);
    // CreateAlways would empty the outside file if the link were followed, which the text read
    // back further down would show.
    EXPECT_EQ(folder->Open("linked-file", Access::Write, Disposition::CreateAlways, file), ELOOP);
    FileStatus status;
    ASSERT_EQ(folder->Status("linked-file", status), 0);
    EXPECT_EQ(status.kind, EntryKind::Symlink);
  }
  // A name with a separator is refused, since it could lead out of the held folder.
  EXPECT_EQ(folder->Open("../file", Access::Read, Disposition::OpenExisting, file), EINVAL);
  EXPECT_EQ(ReadText(outside / "file"), "outside");
  ASSERT_EQ(folder->Open("file", Access::Read, Disposition::OpenExisting, file), 0);
  char bytes[6] = {};
  size_t done = 0;
  ASSERT_EQ(file->Read(bytes, sizeof bytes, done), 0);
  EXPECT_EQ(std::string(bytes, done), "inside");
}

TEST(NativeFileSystem, FolderBeneathMakesMissingFoldersAndWorksInsideThem) {
  TempDir dir;
  NativeFileSystem fs;
  std::unique_ptr<FolderHandle> folder;
  ASSERT_EQ(fs.OpenFolderBeneath(dir.Root(), "a/b", false, folder), ENOENT);
  ASSERT_EQ(fs.OpenFolderBeneath(dir.Root(), "a/b", true, folder), 0);
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(folder->Open("new", Access::Write, Disposition::CreateNew, file), 0);
  size_t done = 0;
  ASSERT_EQ(file->Write("copy", 4, done), 0);
  file.reset();
  // Puts a file in the way so that Rename is seen to replace, not merely to move.
  WriteText(dir / "a/b/target", "old");
  ASSERT_EQ(folder->Rename("new", "target"), 0);
  EXPECT_EQ(ReadText(dir / "a/b/target"), "copy");
  EXPECT_EQ(folder->Unlink("target"), 0);
  EXPECT_FALSE(std::filesystem::exists(testsupport::Utf8Path(dir / "a/b/target")));
  EXPECT_EQ(folder->Open("", Access::Read, Disposition::OpenExisting, file), EINVAL);
  EXPECT_EQ(folder->Rename("a/x", "target"), EINVAL);
}

// Folders made and times set through a held folder stay in it: a link at the name is neither
// followed nor replaced.
TEST(NativeFileSystem, AFolderHandleMakesFoldersAndStampsEntriesWithoutFollowingLinks) {
  TempDir dir;
  NativeFileSystem fs;
  std::filesystem::create_directories(testsupport::Utf8Path(dir / "held"));
  std::filesystem::create_directories(testsupport::Utf8Path(dir / "outside"));
  WriteText(dir / "held/file", "f");
  WriteText(dir / "outside/target", "t");
  const bool links =
      LinksAreMade(fs.CreateSymlink(dir / "outside", dir / "held/linked")) &&
      LinksAreMade(fs.CreateSymlink(dir / "outside/target", dir / "held/linked-file"));
  std::unique_ptr<FolderHandle> folder;
  ASSERT_EQ(fs.OpenFolderBeneath(dir.Root(), "held", false, folder), 0);

  EXPECT_EQ(folder->MakeFolder("made"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(testsupport::Utf8Path(dir / "held/made")));
  EXPECT_EQ(folder->MakeFolder("made"), EEXIST);
  EXPECT_EQ(folder->MakeFolder("file"), EEXIST);
  EXPECT_EQ(folder->MakeFolder("made/deeper"), EINVAL);

  const FileTimes stamped{{1500000000, 0}, {1600000000, 250000000}, {1700000000, 500000000}};
  ASSERT_EQ(folder->SetTimes("file", stamped), 0);
  FileTimes times;
  ASSERT_EQ(GetFileTimes(dir / "held/file", false, times), 0);
  EXPECT_EQ(times.lastAccess, stamped.lastAccess);
  EXPECT_EQ(times.lastWrite, stamped.lastWrite);
  EXPECT_EQ(folder->SetTimes("missing", stamped), ENOENT);
  EXPECT_EQ(folder->SetTimes("../file", stamped), EINVAL);

  if (links) {
    FileTimes before;
    ASSERT_EQ(GetFileTimes(dir / "outside/target", true, before), 0);
    EXPECT_EQ(folder->MakeFolder("linked"), EEXIST);
    // The result is left open; what counts is that the target behind the link keeps its last
    // write.
    folder->SetTimes("linked-file", stamped);
    ASSERT_EQ(GetFileTimes(dir / "outside/target", true, times), 0);
    EXPECT_EQ(times.lastWrite, before.lastWrite);
    EXPECT_EQ(testsupport::NamesIn(dir / "outside"), std::vector<std::string>{"target"});
  }
}

// A folder handle sets the mode of the file at a name, never of what a link there points to.
TEST(NativeFileSystem, FolderHandleSetsTheModeOfAFileAndNeverThroughALink) {
  TempDir dir;
  NativeFileSystem fs;
  WriteText(dir / "f", "abc");
  WriteText(dir / "target", "abc");
  const bool links = LinksAreMade(fs.CreateSymlink(dir / "target", dir / "link"));
  std::unique_ptr<FolderHandle> folder;
  ASSERT_EQ(fs.OpenFolderBeneath(dir.Root(), "", false, folder), 0);
  // Gives the target a known write bit, so that the last check can tell whether the refused 0444
  // went through the link.
  ASSERT_EQ(fs.SetMode(dir / "target", 0644), 0);
  FileStatus status;
  for (uint32_t mode : {0444u, 0644u}) {
    ASSERT_EQ(folder->SetMode("f", mode), 0);
    ASSERT_EQ(folder->Status("f", status), 0);
    // Only the owner's write bit is compared, the part of a mode that the Windows read-only
    // attribute can also express.
    EXPECT_EQ(status.mode & 0200, mode & 0200);
  }
  EXPECT_EQ(folder->SetMode("missing", 0444), ENOENT);
  EXPECT_EQ(folder->SetMode("a/f", 0444), EINVAL);
  if (!links)
    return;
  EXPECT_EQ(folder->SetMode("link", 0444), ELOOP);
  ASSERT_EQ(fs.Status(dir / "target", false, status), 0);
  EXPECT_NE(status.mode & 0200, 0u);
}

// A second handle of an open file reads that file with a position of its own, even once another
// file was renamed over its path where the system lets it.
TEST(NativeFileSystem, AFileOpenedAgainIsTheSameFileWhateverItsPathNowNames) {
  TempDir dir;
  NativeFileSystem fs;
  WriteText(dir / "f", "original");
  WriteText(dir / "g", "replaced");
  std::unique_ptr<FileHandle> first;
  ASSERT_EQ(fs.Open(dir / "f", Access::Read, Disposition::OpenExisting, first), 0);
  char bytes[16] = {};
  size_t done = 0;
  ASSERT_EQ(first->Read(bytes, 3, done), 0);
  // Windows replaces no file held open; the second handle is still that file's.
  fs.Rename(dir / "g", dir / "f");
  std::unique_ptr<FileHandle> again;
  // Reopening by path would read "replaced" where the rename went through.
  ASSERT_EQ(first->OpenAgainForReading(again), 0);
  ASSERT_EQ(again->Read(bytes, sizeof bytes, done), 0);
  EXPECT_EQ(std::string(bytes, done), "original");
  // The first handle goes on from offset 3 of "original", untouched by the full read on the
  // second: "ginal".
  ASSERT_EQ(first->Read(bytes, sizeof bytes, done), 0);
  EXPECT_EQ(std::string(bytes, done), "ginal");
}

TEST(NativeFileSystem, ModeTimesAndVolumeAreReported) {
  TempDir dir;
  NativeFileSystem fs;
  WriteText(dir / "f", "abc");
  ASSERT_EQ(fs.SetMode(dir / "f", 0444), 0);
  // Set after the file became read-only, so the call must not depend on the write bit. Access and
  // write times differ widely, which would show them swapped.
  ASSERT_EQ(fs.SetTimes(dir / "f", 1000, 2000000000), 0);
  FileStatus status;
  ASSERT_EQ(fs.Status(dir / "f", false, status), 0);
  EXPECT_EQ(status.mode, 0444u);
  EXPECT_EQ(status.size, 3u);
  EXPECT_EQ(status.accessTime, 1000);
  EXPECT_EQ(status.modifiedTime, 2000000000);
  VolumeInfo volume;
  ASSERT_EQ(fs.QueryVolume(dir.Root(), volume), 0);
  EXPECT_GT(volume.total, 0u);
  EXPECT_GT(volume.blockSize, 0u);
  EXPECT_LE(volume.available, volume.totalFree);
  EXPECT_EQ(fs.QueryVolume(dir / "missing", volume), ENOENT);
}

TEST(FaultyFileSystem, RulesSkipThenFailAsManyCallsAsTheySay) {
  TempDir dir;
  FaultyFileSystem fs;
  // One call passes, two fail and the rule is then used up, which gives 0, EBUSY, EBUSY, 0, 0.
  fs.AddRule(FaultRule::Fail(FsOp::Open, EBUSY, "victim", /*times=*/2, /*skip=*/1));
  WriteText(dir / "victim", "v");
  WriteText(dir / "other", "o");
  std::unique_ptr<FileHandle> handle;
  const int expected[] = {0, EBUSY, EBUSY, 0, 0};
  for (int rc : expected)
    EXPECT_EQ(fs.Open(dir / "victim", Access::Read, Disposition::OpenExisting, handle), rc);
  EXPECT_EQ(fs.Open(dir / "other", Access::Read, Disposition::OpenExisting, handle), 0);
  // Refused calls are counted like the others: five for "victim", and six with the one for
  // "other". The files themselves were written by the test helper, outside this object.
  EXPECT_EQ(fs.CallCount(FsOp::Open, "victim"), 5);
  EXPECT_EQ(fs.CallCount(FsOp::Open), 6);
}

TEST(FaultyFileSystem, WriteBudgetCutsAWriteShortThenReportsAFullDisk) {
  TempDir dir;
  FaultyFileSystem fs;
  // The budget counts bytes over several writes. "abc" leaves 2 of 5, so "defgh" stores "de" and
  // still answers 0 with a count of 2; only the next write, with nothing left, answers ENOSPC.
  fs.SetWriteBudget(5);
  std::unique_ptr<FileHandle> handle;
  ASSERT_EQ(fs.Open(dir / "f", Access::Write, Disposition::CreateAlways, handle), 0);
  size_t done = 0;
  EXPECT_EQ(handle->Write("abc", 3, done), 0);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(handle->Write("defgh", 5, done), 0);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(handle->Write("x", 1, done), ENOSPC);
  EXPECT_EQ(done, 0u);
  handle.reset();
  EXPECT_EQ(ReadText(dir / "f"), "abcde");
}

TEST(FaultyFileSystem, ShortTransfersAndHandleFailures) {
  TempDir dir;
  FaultyFileSystem fs;
  WriteText(dir / "f", "0123456789");
  // Ten bytes are asked for and four arrive with result 0, as a read may do; callers have to go by
  // the count.
  fs.AddRule(FaultRule::Shorten(FsOp::Read, 4));
  fs.AddRule(FaultRule::Fail(FsOp::Seek, EIO, "", 1));
  std::unique_ptr<FileHandle> handle;
  ASSERT_EQ(fs.Open(dir / "f", Access::Read, Disposition::OpenExisting, handle), 0);
  char buffer[10];
  size_t done = 0;
  EXPECT_EQ(handle->Read(buffer, 10, done), 0);
  EXPECT_EQ(std::string(buffer, done), "0123");
  int64_t position = 0;
  EXPECT_EQ(handle->Seek(0, SeekOrigin::Begin, position), EIO);
  EXPECT_EQ(handle->Seek(0, SeekOrigin::Begin, position), 0);
}

TEST(FaultyFileSystem, EnforcedReadOnlyRefusesDeleteReplaceAndWriteOpens) {
  TempDir dir;
  FaultyFileSystem fs;
  // POSIX looks at the folder's permissions when a name is removed or replaced, so a read-only
  // file would not stand in the way. This switch makes the wrapper refuse it, as Windows does for
  // a delete.
  fs.SetReadOnlyIsEnforced(true);
  WriteText(dir / "ro", "r");
  WriteText(dir / "src", "s");
  ASSERT_EQ(fs.SetMode(dir / "ro", 0444), 0);
  std::unique_ptr<FileHandle> handle;
  EXPECT_EQ(fs.Unlink(dir / "ro"), EACCES);
  EXPECT_EQ(fs.Rename(dir / "src", dir / "ro"), EACCES);
  EXPECT_EQ(fs.Open(dir / "ro", Access::Write, Disposition::OpenExisting, handle), EACCES);
  EXPECT_EQ(fs.Open(dir / "ro", Access::Read, Disposition::OpenExisting, handle), 0);
  ASSERT_EQ(fs.SetMode(dir / "ro", 0644), 0);
  EXPECT_EQ(fs.Unlink(dir / "ro"), 0);
}

TEST(FaultyFileSystem, FolderHandlesFollowTheRulesByTheWholePath) {
  TempDir dir;
  std::filesystem::create_directories(testsupport::Utf8Path(dir / "a/b"));
  FaultyFileSystem fs;
  // The rules name paths from the base folder down, while the folder handle is given bare names
  // such as "bad". They match only because the whole path, not the bare name, is held against the
  // rules.
  fs.AddRule(FaultRule::Fail(FsOp::OpenFolder, EACCES, "a/locked"));
  fs.AddRule(FaultRule::Fail(FsOp::Open, EIO, "a/b/bad"));
  fs.AddRule(FaultRule::Fail(FsOp::Write, ENOSPC, "a/b/full"));
  std::unique_ptr<FolderHandle> folder;
  EXPECT_EQ(fs.OpenFolderBeneath(dir.Root(), "a/locked", true, folder), EACCES);
  ASSERT_EQ(fs.OpenFolderBeneath(dir.Root(), "a/b", false, folder), 0);
  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(folder->Open("bad", Access::Write, Disposition::CreateAlways, file), EIO);
  ASSERT_EQ(folder->Open("full", Access::Write, Disposition::CreateAlways, file), 0);
  size_t done = 0;
  EXPECT_EQ(file->Write("x", 1, done), ENOSPC);
  // Both opens count, the failed one for "bad" included. The text is matched inside the path, not
  // just at its end.
  EXPECT_EQ(fs.CallCount(FsOp::Open, "a/b/"), 2);
}

// What another program does at the moment of a call happens before the call, as often as asked.
TEST(FaultyFileSystem, AnActionRunsBeforeTheMatchingCall) {
  TempDir dir;
  std::filesystem::create_directories(testsupport::Utf8Path(dir / "a"));
  FaultyFileSystem fs;
  int runs = 0;
  // The file does not exist until the action writes it, so OpenExisting succeeds only if the
  // action comes first.
  fs.AddRule(FaultRule::Run(FsOp::Open, "a/late", [&] {
    ++runs;
    WriteText(dir / "a/late", "made in time");
  }));
  std::unique_ptr<FolderHandle> folder;
  ASSERT_EQ(fs.OpenFolderBeneath(dir.Root(), "a", false, folder), 0);
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(folder->Open("late", Access::Read, Disposition::OpenExisting, file), 0);
  char bytes[32] = {};
  size_t done = 0;
  ASSERT_EQ(file->Read(bytes, sizeof bytes, done), 0);
  EXPECT_EQ(std::string(bytes, done), "made in time");
  // Same path again, this time by the file system itself. The rule was used up by the first open,
  // so the count of runs stays 1.
  ASSERT_EQ(fs.Open(dir / "a/late", Access::Read, Disposition::OpenExisting, file), 0);
  EXPECT_EQ(runs, 1);
}

TEST(FaultyFileSystem, SleepsAreRecordedNotSlept) {
  FaultyFileSystem fs;
  auto start = std::chrono::steady_clock::now();
  fs.SleepMs(60000);
  fs.SleepMs(100);
  // The requests add up to just over a minute, so five seconds leaves room for a slow machine and
  // still catches a real sleep of the first.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(fs.Sleeps(), (std::vector<uint32_t>{60000, 100}));
}

TEST(FaultyFileSystem, VolumeCanBeReplaced) {
  FaultyFileSystem fs;
  VolumeInfo fake;
  fake.available = 42;
  fs.SetVolume(fake);
  VolumeInfo got;
  EXPECT_EQ(fs.QueryVolume("/", got), 0);
  EXPECT_EQ(got.available, 42u);
}

TEST(FaultyFileSystem, MountPointCanBeReplaced) {
  FaultyFileSystem fs;
  fs.SetMountPoint("/mnt/games");
  std::string mountPoint;
  EXPECT_EQ(fs.FindMountPoint("/proc/self", mountPoint), 0);
  EXPECT_EQ(mountPoint, "/mnt/games");
}

TEST(CurrentFileSystem, ScopedReplacementIsUndoneAtScopeEnd) {
  FileSystem* real = &CurrentFileSystem();
  EXPECT_EQ(real, &RealFileSystem());
  {
    FaultyFileSystem outer;
    // The replacement is declared after the file system it points to, so it is undone first and
    // the current file system does not refer to a destroyed object.
    ScopedFileSystem scopeOuter(outer);
    EXPECT_EQ(&CurrentFileSystem(), &outer);
    {
      FaultyFileSystem inner;
      ScopedFileSystem scopeInner(inner);
      EXPECT_EQ(&CurrentFileSystem(), &inner);
    }
    // The inner scope puts back what was current when it began, here "outer", and not the real
    // file system.
    EXPECT_EQ(&CurrentFileSystem(), &outer);
  }
  EXPECT_EQ(&CurrentFileSystem(), real);
}

}  // namespace
}  // namespace orvyn::platform::fs
