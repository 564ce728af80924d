/*
 * Runs FileUtil's calls on real files in a fresh TempDir and checks three things: the value
 * returned, the codes left on ErrorCodeStack, and what is then on disk. Where a test needs a
 * failure, it puts a FaultyFileSystem in place with ScopedFileSystem, gives it rules that make
 * chosen operations fail, and reads back the sleeps or calls it recorded. The error stack outlives
 * a single test, so tests that compare codes often clear it first. Many tests loop over a table of
 * cases and build the folder and the faulty file system anew for each row, so that no row sees
 * another's leftovers.
 */
#include <gtest/gtest.h>
#include <cerrno>

#include "foundation/files/file_attributes.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/tests/test_support.h"

namespace orvyn::foundation::testing {
namespace {

// A file that stays stuck is tried once and then once more per retry, with a sleep before each
// retry: 3 retries give 4 attempts and the sleeps {250, 250, 250}. With 0 retries there is one
// attempt and no sleep, but the same codes. A missing path or a folder gives up at once, even with
// 5 retries allowed.
TEST(FileUtilDelete, RetriesOnlyWhileThePathIsAFileThatStaysStuck) {
  struct Case {
    const char* name;
    // Busy is an ordinary file whose first unlink is made to fail. Missing and Folder are both
    // "not a file" to Delete and so share one error code.
    enum { Missing, Folder, Plain, ReadOnly, Busy } kind;
    bool clearReadOnly;
    int retries;
    bool deleted;
    std::vector<uint32_t> sleeps;
    // Where there are two codes, the system's own number comes first and ERR_WIN32_ERROR after it.
    // 5 is the Windows number for access denied.
    ErrorCodeList codes;
  } cases[] = {
      {"missing", Case::Missing, true, 5, false, {}, {ERR_FILE_MISSING}},
      {"a folder", Case::Folder, true, 5, false, {}, {ERR_FILE_MISSING}},
      {"plain", Case::Plain, false, 3, true, {}, {}},
      {"read-only, cleared", Case::ReadOnly, true, 3, true, {}, {}},
      {"read-only, kept", Case::ReadOnly, false, 3, false, {250, 250, 250}, {5, ERR_WIN32_ERROR}},
      {"read-only, no retries", Case::ReadOnly, false, 0, false, {}, {5, ERR_WIN32_ERROR}},
      {"held briefly", Case::Busy, false, 3, true, {250}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.Native("victim");
    if (c.kind == Case::Folder)
      std::filesystem::create_directory(Utf8Path(path));
    // Plain, ReadOnly and Busy all start from the same one-byte file.
    if (c.kind != Case::Missing && c.kind != Case::Folder)
      WriteText(path, "x");
    if (c.kind == Case::ReadOnly)
      MakeReadOnly(path);
    FaultyFileSystem fs;
    // POSIX lets a file be unlinked whatever its own write bit says, because only the folder's
    // permissions count. Without this setting the "read-only, kept" rows would delete the file
    // there.
    fs.SetReadOnlyIsEnforced(true);
    // The rule is good for one failure, so the second unlink goes through after a single sleep of
    // 250.
    if (c.kind == Case::Busy)
      fs.AddRule(FaultRule::Fail(FsOp::Unlink, EBUSY, "victim", 1));
    // The scope is declared after fs and so ends before it. The other order would leave a
    // destroyed file system in place for a moment.
    ScopedFileSystem scope(fs);
    ErrorCodeStack::Clear();
    EXPECT_EQ(FileUtil::Delete(dir.Path("victim"), c.clearReadOnly, c.retries, 250), c.deleted);
    EXPECT_EQ(fs.Sleeps(), c.sleeps);
    EXPECT_EQ(Codes(), c.codes);
    // The path must survive every refusal. The folder row, for example, expects false from Delete
    // and the folder still there.
    EXPECT_EQ(Exists(path), !c.deleted && c.kind != Case::Missing);
  }
}

// The link itself goes and its target keeps its contents. The dangling link guards the check for a
// missing file: a check that followed links would find nothing there and refuse to delete it.
TEST(FileUtilDelete, ALinkIsDeletedAsALink) {
  TempDir dir;
  WriteText(dir.Native("target"), "keep");
  LINK_OR_SKIP(dir.Native("target"), dir.Native("link"));
  LINK_OR_SKIP(dir.Native("gone"), dir.Native("dangling"));
  EXPECT_TRUE(FileUtil::Delete(dir.Path("link"), true, 0, 100));
  EXPECT_TRUE(FileUtil::Delete(dir.Path("dangling"), true, 0, 100));
  EXPECT_EQ(NamesIn(dir.Root()), (std::vector<std::string>{"target"}));
  EXPECT_EQ(ReadText(dir.Native("target")), "keep");
}

TEST(FileUtilMove, MovesOnlyOntoAFreeName) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("a"), "A");
  WriteText(dir.Native("b"), "B");
  EXPECT_FALSE(FileUtil::Move(dir.Path("a"), dir.Path("b"), false, 0));
  // 183 is the Windows number for a name that already exists.
  EXPECT_EQ(Codes(), (ErrorCodeList{183, ERR_WIN32_ERROR}));
  EXPECT_EQ(ReadText(dir.Native("b")), "B");
  EXPECT_FALSE(FileUtil::Move(dir.Path("a"), dir.Path("sub\\c"), false, 0));  // no such folder
  // This also shows that the two refused moves above left the source where it was.
  EXPECT_TRUE(FileUtil::Move(dir.Path("a"), dir.Path("c"), false, 0));
  EXPECT_EQ(ReadText(dir.Native("c")), "A");
  EXPECT_FALSE(Exists(dir.Native("a")));
  // By now "a" has been moved away, and the empty name gives no file to move either. Both end with
  // ERR_FILE_MISSING alone, without a system number.
  for (const char* source : {"a", ""}) {
    EXPECT_FALSE(FileUtil::Move(dir.Path(source), dir.Path("d"), false, 3));
    EXPECT_EQ(Codes(), (ErrorCodeList{ERR_FILE_MISSING}));
  }
}

// The number of attempts is retries plus one. Busy 2 times with 3 retries: attempts one and two
// fail, the third moves the file, two sleeps. Busy 4 times: all four attempts fail with three
// sleeps between them. Busy once with no retries: the only attempt fails.
TEST(FileUtilMove, RetriesAHeldFileEvery100Ms) {
  ErrorCodeStack::Clear();
  struct Case {
    int busyTimes;
    int retries;
    bool moved;
    size_t sleeps;
  } cases[] = {{2, 3, true, 2}, {4, 3, false, 3}, {1, 0, false, 0}};
  for (bool replace : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "replace=" << replace << " busy=" << c.busyTimes);
      ErrorCodeStack::Clear();
      TempDir dir;
      WriteText(dir.Native("src"), "S");
      FaultyFileSystem fs;
      ScopedFileSystem scope(fs);
      // Move and MoveReplace reach the file system through different operations, so the rule has
      // to name the one this round uses or nothing would fail.
      fs.AddRule(FaultRule::Fail(replace ? FsOp::Rename : FsOp::RenameNoReplace, EBUSY, "src",
                                 c.busyTimes));
      bool moved = replace
                       ? FileUtil::MoveReplace(dir.Path("src"), dir.Path("dst"), false, c.retries)
                       : FileUtil::Move(dir.Path("src"), dir.Path("dst"), false, c.retries);
      EXPECT_EQ(moved, c.moved);
      // The parentheses matter: they build c.sleeps copies of 100, while braces would build a list
      // of two numbers.
      EXPECT_EQ(fs.Sleeps(), std::vector<uint32_t>(c.sleeps, 100));
      if (!moved) {
        // EBUSY is reported as 32, the Windows number for a sharing violation.
        EXPECT_EQ(Codes(), (ErrorCodeList{32, ERR_WIN32_ERROR}));
      }
    }
  }
}

// Deleting the target first would leave a moment with neither file, and a failure then would lose
// the old contents. The test therefore checks the contents after a failed replace and also counts
// the unlinks.
TEST(FileUtilMove, ReplacingNeverDeletesTheTargetFirst) {
  TempDir dir;
  WriteText(dir.Native("new"), "new");
  WriteText(dir.Native("target"), "old");
  MakeReadOnly(dir.Native("target"));
  FaultyFileSystem fs;
  fs.SetReadOnlyIsEnforced(true);
  ScopedFileSystem scope(fs);
  // A failing replace leaves the old target whole.
  fs.AddRule(FaultRule::Fail(FsOp::Rename, EIO, "new", 1));
  // This call uses up the rule's single failure, so the same call further down meets no fault.
  EXPECT_FALSE(FileUtil::MoveReplace(dir.Path("new"), dir.Path("target"), false, 0));
  EXPECT_EQ(ReadText(dir.Native("target")), "old");
  // A read-only target is still replaced, in one step.
  EXPECT_TRUE(FileUtil::MoveReplace(dir.Path("new"), dir.Path("target"), false, 0));
  EXPECT_EQ(ReadText(dir.Native("target")), "new");
  // The count covers both calls, the failed one and the one that replaced a read-only target.
  EXPECT_EQ(fs.CallCount(FsOp::Unlink, "target"), 0);
  EXPECT_EQ(NamesIn(dir.Root()), (std::vector<std::string>{"target"}));
}

TEST(FileUtilMove, ClearingReadOnlyLetsAStuckSourceGo) {
  TempDir dir;
  WriteText(dir.Native("src"), "S");
  MakeReadOnly(dir.Native("src"));
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // The first attempt fails; the one after the attribute is cleared gets through.
  fs.AddRule(FaultRule::Fail(FsOp::RenameNoReplace, EACCES, "src", 1));
  // With 0 retries, the second attempt comes from clearing the attribute and not from the retry
  // count, which is why no sleep is recorded.
  EXPECT_TRUE(FileUtil::Move(dir.Path("src"), dir.Path("dst"), true, 0));
  EXPECT_TRUE(fs.Sleeps().empty());
  // The attribute is not put back after the move: the file stays writable under its new name.
  EXPECT_TRUE(IsOwnerWritable(dir.Native("dst")));
}

// EXDEV is what a rename across volumes returns. Both calls must then copy the contents and the
// mode and remove the source, so that the caller sees an ordinary move.
TEST(FileUtilMove, AnotherVolumeIsCrossedByCopying) {
  TempDir dir;
  WriteText(dir.Native("src"), std::string(100000, 'v'));
  SetModeOf(dir.Native("src"), 0750);
  // The mode is read back instead of being taken as 0750, since a system may keep only some of
  // those bits.
  const uint32_t mode = ModeOf(dir.Native("src"));
  WriteText(dir.Native("taken"), "T");
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    FaultyFileSystem fs;
    ScopedFileSystem scope(fs);
    // No count is given, and the path limits the fault to names containing "/src". Renames of
    // other names are left alone.
    fs.AddRule(FaultRule::Fail(replace ? FsOp::Rename : FsOp::RenameNoReplace, EXDEV, "/src"));
    Utf8String target = dir.Path(replace ? "taken" : "moved");
    EXPECT_TRUE(replace ? FileUtil::MoveReplace(dir.Path("src"), target, false, 0)
                        : FileUtil::Move(dir.Path("src"), target, false, 0));
    EXPECT_EQ(ReadText(Str(target)), std::string(100000, 'v'));
    EXPECT_FALSE(Exists(dir.Native("src")));
    EXPECT_EQ(ModeOf(Str(target)), mode);
    // The source went with the move, so it is made again for the next round and for the check
    // after the loop.
    WriteText(dir.Native("src"), std::string(100000, 'v'));
    SetModeOf(dir.Native("src"), 0750);
  }
  // Without replacing, a taken name stops the copy too.
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  fs.AddRule(FaultRule::Fail(FsOp::RenameNoReplace, EXDEV, "/src"));
  // The name "moved" is taken since the first round. The rename fails with EXDEV before it can
  // report that, so the copying path has to refuse the name itself and keep the source.
  EXPECT_FALSE(FileUtil::Move(dir.Path("src"), dir.Path("moved"), false, 0));
  EXPECT_EQ(ReadText(dir.Native("moved")), std::string(100000, 'v'));
  EXPECT_TRUE(Exists(dir.Native("src")));
}

TEST(FileUtilCopy, CopiesWholeThroughATemporaryFile) {
  TempDir dir;
  std::string data(200000, '\0');
  // A period of 251 does not line up with blocks sized by powers of two, so a repeated or swapped
  // block shows up. Byte 4096, for instance, is 80 and not 0 again.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i % 251);
  WriteText(dir.Native("src"), data);
  SetModeOf(dir.Native("src"), 0755);
  // Folders missing on the way to the target are made, and both kinds of slash separate names.
  EXPECT_TRUE(FileUtil::Copy(dir.Path("src"), dir.Path("made/on\\demand/dst")));
  EXPECT_EQ(ReadText(dir.Native("made/on/demand/dst")), data);
  EXPECT_EQ(ModeOf(dir.Native("made/on/demand/dst")), ModeOf(dir.Native("src")));
  EXPECT_EQ(NamesIn(dir.Native("made/on/demand")), (std::vector<std::string>{"dst"}));
  // Onto itself: nothing is lost.
  EXPECT_TRUE(FileUtil::Copy(dir.Path("src"), dir.Path("src")));
  EXPECT_EQ(ReadText(dir.Native("src")), data);
  // A read-only source still gives a copy that can be written.
  MakeReadOnly(dir.Native("src"));
  EXPECT_TRUE(FileUtil::Copy(dir.Path("src"), dir.Path("copy")));
  EXPECT_TRUE(IsOwnerWritable(dir.Native("copy")));
  EXPECT_EQ(ReadText(dir.Native("copy")), data);
}

// Each row breaks a different step of the copy, and each must end the same way: false, the old
// target whole, and no other file beside it. A short write counts as a full disk, while a short
// read is a plain system error.
TEST(FileUtilCopy, AFailedCopyLeavesTheOldTargetAndNoTemporaryFile) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("src"), std::string(200000, 'c'));
  struct Case {
    const char* name;
    FaultRule rule;
    // 0 sets no budget. With 70000 the disk fills partway through the 200000 bytes, after part of
    // the copy has been written.
    uint64_t budget;
    int lastCode;
  } cases[] = {
      {"full disk", FaultRule(), 70000, ERR_DISK_FULL},
      {"short write", FaultRule::Shorten(FsOp::Write, 1000), 0, ERR_DISK_FULL},
      {"read error", FaultRule::Fail(FsOp::Read, EIO, "src", 1, 1), 0, ERR_WIN32_ERROR},
      {"short read", FaultRule::Shorten(FsOp::Read, 10, "src"), 0, ERR_WIN32_ERROR},
      {"flush", FaultRule::Fail(FsOp::Sync, EIO), 0, ERR_WIN32_ERROR},
      {"rename", FaultRule::Fail(FsOp::Rename, EACCES), 0, ERR_WIN32_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCodeStack::Clear();
    // Written again in every round, so each row starts from a known old target.
    WriteText(dir.Native("out/dst"), "old");
    FaultyFileSystem fs;
    ScopedFileSystem scope(fs);
    // The "full disk" row passes a default rule, and its failure comes from the write budget
    // alone.
    fs.AddRule(c.rule);
    if (c.budget != 0)
      fs.SetWriteBudget(c.budget);
    EXPECT_FALSE(FileUtil::Copy(dir.Path("src"), dir.Path("out/dst")));
    EXPECT_EQ(ErrorCodeStack::Last(), c.lastCode);
    EXPECT_EQ(ReadText(dir.Native("out/dst")), "old");
    EXPECT_EQ(NamesIn(dir.Native("out")), (std::vector<std::string>{"dst"}));
  }
  EXPECT_FALSE(FileUtil::Copy(dir.Path("missing"), dir.Path("out/dst")));
  // Copy reports a missing source with the system's number 2, unlike Delete and Move, which push
  // ERR_FILE_MISSING.
  EXPECT_EQ(Codes(), (ErrorCodeList{2, ERR_WIN32_ERROR}));
}

TEST(FileUtil, RenameRefusesATakenName) {
  TempDir dir;
  WriteText(dir.Native("a"), "A");
  WriteText(dir.Native("b"), "B");
  // Unlike MoveReplace, Rename gives up on a taken name, and the source must survive for the
  // second call.
  EXPECT_FALSE(FileUtil::Rename(dir.Path("a"), dir.Path("b")));
  EXPECT_EQ(ReadText(dir.Native("b")), "B");
  EXPECT_TRUE(FileUtil::Rename(dir.Path("a"), dir.Path("c")));
  EXPECT_EQ(ReadText(dir.Native("c")), "A");
}

TEST(FileUtil, AttributesFollowTheOwnerWriteBit) {
  TempDir dir;
  WriteText(dir.Native("f"), "x");
  std::filesystem::create_directory(Utf8Path(dir.Native("d")));
  uint32_t attributes = 0;
  EXPECT_TRUE(FileUtil::GetFileAttributes(dir.Path("f"), &attributes));
  EXPECT_EQ(attributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(FileUtil::IsReadOnly(dir.Path("f")));

  EXPECT_TRUE(FileUtil::SetReadOnly(dir.Path("f"), true));
  EXPECT_TRUE(FileUtil::IsReadOnly(dir.Path("f")));
  EXPECT_FALSE(IsOwnerWritable(dir.Native("f")));
  EXPECT_TRUE(FileUtil::GetFileAttributes(dir.Path("f"), &attributes));
  // FILE_ATTRIBUTE_NORMAL is meaningful only on its own, so it disappears once the read-only bit
  // is set.
  EXPECT_EQ(attributes, FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(FileUtil::SetFileAttributes(dir.Path("f"), FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(FileUtil::IsReadOnly(dir.Path("f")));

  // False here does not mean that nothing was learned: for a folder the attributes are still
  // filled in. Callers that need to tell a folder from a missing path must look at the value.
  EXPECT_FALSE(FileUtil::GetFileAttributes(dir.Path("d"), &attributes));
  EXPECT_EQ(attributes, FILE_ATTRIBUTE_DIRECTORY);
  // Each setter refuses the other kind: SetReadOnly takes no folder and, below,
  // SetDirectoryReadOnly takes no file.
  EXPECT_FALSE(FileUtil::SetReadOnly(dir.Path("d"), true));
  EXPECT_TRUE(FileUtil::SetDirectoryReadOnly(dir.Path("d"), true));
  EXPECT_FALSE(FileUtil::IsReadOnly(dir.Path("d")));  // folders are never read-only files
  if (FoldersKeepReadOnly()) {
    EXPECT_TRUE(FileUtil::GetFileAttributes(dir.Path("d"), &attributes) == false &&
                attributes == (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
  }
  EXPECT_FALSE(FileUtil::SetDirectoryReadOnly(dir.Path("f"), true));

  EXPECT_FALSE(FileUtil::GetFileAttributes(dir.Path("missing"), &attributes));
  EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES);
  // INVALID_FILE_ATTRIBUTES has all its bits set, so a bare test of the read-only bit would call a
  // missing file read-only.
  EXPECT_FALSE(FileUtil::IsReadOnlyAttributes(INVALID_FILE_ATTRIBUTES));
  EXPECT_TRUE(FileUtil::IsReadOnlyAttributes(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
}

// An executable must be an existing file whose own name ends in the extension, in either case. A
// folder called "exe.dir", a file inside it and a missing "missing.exe" all fail that test.
TEST(FileUtil, KindTests) {
  TempDir dir;
  WriteText(dir.Native("game.EXE"), "x");
  WriteText(dir.Native("notes.txt"), "x");
  WriteText(dir.Native("exe.dir/readme"), "x");
  struct Case {
    const char* path;
    bool isFile;
    bool isDirectory;
    bool isExecutable;
  } cases[] = {
      {"game.EXE", true, false, true},      {"notes.txt", true, false, false},
      {"exe.dir", false, true, false},      {"exe.dir/readme", true, false, false},
      {"missing.exe", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileUtil::IsFile(dir.Path(c.path)), c.isFile);
    EXPECT_EQ(FileUtil::IsDirectory(dir.Path(c.path)), c.isDirectory);
    EXPECT_EQ(FileUtil::IsExecutableFile(dir.Path(c.path)), c.isExecutable);
    EXPECT_EQ(FileUtil::IsFileOfType(dir.Path(c.path), true), c.isExecutable);
    // With false, IsFileOfType accepts every file in the table, the executable included.
    EXPECT_EQ(FileUtil::IsFileOfType(dir.Path(c.path), false), c.isFile);
  }
}

TEST(FileUtil, SizesAndTimes) {
  TempDir dir;
  WriteText(dir.Native("f"), "12345");
  uint64_t size = 0;
  // A stale code is planted so that the check below proves a successful GetSize empties the stack.
  ErrorCodeStack::ClearAndPush(77);
  EXPECT_TRUE(FileUtil::GetSize(dir.Path("f"), &size));
  EXPECT_EQ(size, 5u);
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());
  EXPECT_FALSE(FileUtil::GetSize(dir.Path("missing"), &size));
  // GetSize reports through errno, so the second code is ERR_CRT_ERRNO and not ERR_WIN32_ERROR.
  EXPECT_EQ(Codes(), (ErrorCodeList{ENOENT, ERR_CRT_ERRNO}));

  // The value is above 2147483647, so a signed 32-bit time anywhere on the way would spoil it.
  FileUtil::SetFileTime(dir.Path("f"), 3000000000ll);  // past 2038
  EXPECT_EQ(FileUtil::GetModifiedTime(dir.Path("f")), 3000000000ll);
  EXPECT_EQ(FileUtil::GetModifiedTime(dir.Path("missing")), 0);
}

TEST(FileUtil, ChangeDirectory) {
  TempDir dir;
  std::filesystem::create_directory(Utf8Path(dir.Native("here")));
  ASSERT_TRUE(FileUtil::ChangeDirectory(dir.Path("here")));
  EXPECT_EQ(std::filesystem::current_path(), Utf8Path(dir.Native("here")));
  EXPECT_FALSE(FileUtil::ChangeDirectory(dir.Path("missing")));
  // The current folder belongs to the whole process. Leaving it before TempDir goes keeps later
  // tests from running in a removed folder, and Windows does not remove a folder that is in use
  // this way.
  std::filesystem::current_path("/");
}

}  // namespace
}  // namespace orvyn::foundation::testing
