/*
 * Checks file hashing and comparison, the free-space arithmetic and queries of DiskSpace, and
 * WriteFileReplacing, which swaps in new contents as a whole. The arithmetic tests set m_available
 * by hand and need no disk, while the query tests measure the volume of a real TempDir or one
 * described to a FaultyFileSystem. Failures are injected through rules that hold while a
 * ScopedFileSystem is alive. After each failure the tests look at the error codes, the old
 * contents or the names left in the folder, as the case requires.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "foundation/files/disk_space.h"
#include "foundation/files/file_util.h"
#include "foundation/files/safe_file_write.h"
#include "foundation/files/tests/test_support.h"
#include "platform/core/wide_text.h"

namespace orvyn::foundation::testing {
namespace {

// Each byte takes two digits and a closing zero, hence the three characters of the buffer. The
// padding keeps small bytes at full width: 10 becomes "0a".
std::string Hex(const uint8_t* bytes, size_t count) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

TEST(ComputeSha1, HashesWholeFilesPieceByPiece) {
  std::string pattern(5000, '\0');
  // 31 is odd, so the pattern runs through all 256 byte values before it repeats: 7, 38, 69 and so
  // on. That includes zero and line-end bytes, which reading as text could cut short or change.
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<char>((i * 31 + 7) % 256);
  // The lengths cover the edges of reading in pieces. 5000 bytes are 4096 and a rest of 904, 4096
  // end exactly on a power of two, and an empty file is hashed successfully instead of being
  // refused.
  struct Case {
    std::string contents;
    const char* digest;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {pattern, "26c1e1b8a2f0c90b01ec3bfcbc80d58806738d47"},                  // pieces and a rest
      {std::string(4096, '\0'), "1ceaf73df40e531df3bfb26b4fb7cd95fb7bff1d"},  // whole pieces
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteText(dir.Native("f"), c.contents);
    // Zeroed for each row, so a call that returned true without writing a digest could not pass on
    // the previous result.
    uint8_t digest[20] = {};
    ASSERT_TRUE(FileUtil::ComputeSha1(dir.Path("f"), digest));
    EXPECT_EQ(Hex(digest, 20), c.digest);
  }
}

TEST(ComputeSha1, FailsWhenTheFileCannotBeReadToTheEnd) {
  ErrorCodeStack::Clear();
  TempDir dir;
  uint8_t digest[20] = {};
  EXPECT_FALSE(FileUtil::ComputeSha1(dir.Path("missing"), digest));
  EXPECT_EQ(Codes(), (ErrorCodeList{ENOENT, ERR_CRT_ERRNO}));
  WriteText(dir.Native("f"), std::string(10000, 'x'));
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // The file opens and the error comes while reading. A digest of only the first part must not be
  // returned as a success.
  fs.AddRule(FaultRule::Fail(FsOp::Read, EIO, "/f", 1, 2));
  EXPECT_FALSE(FileUtil::ComputeSha1(dir.Path("f"), digest));
  EXPECT_EQ(Codes(), (ErrorCodeList{EIO, ERR_CRT_ERRNO}));
}

TEST(SameContents, HoldsOnlyForTwoReadableFilesOfTheSameBytes) {
  struct Case {
    const char* second;  // nullptr: the second file is missing
    bool same;
  } cases[] = {
      {"program bytes", true},
      {"program bytez", false},   // one byte differs
      {"program bytes!", false},  // one byte more
      {"", false},
      {nullptr, false},
  };
  TempDir dir;
  WriteText(dir.Native("first"), "program bytes");
  for (const auto& c : cases) {
    // The row before leaves a file behind, which would spoil the row for a missing one. Removing a
    // name that is not there is no error.
    std::filesystem::remove(Utf8Path(dir.Native("second")));
    if (c.second != nullptr)
      WriteText(dir.Native("second"), c.second);
    EXPECT_EQ(FileUtil::SameContents(dir.Path("first"), dir.Path("second")), c.same)
        << (c.second ? c.second : "(missing)");
    // Asked in both orders, since the missing, shorter or empty file may be either argument.
    EXPECT_EQ(FileUtil::SameContents(dir.Path("second"), dir.Path("first")), c.same)
        << (c.second ? c.second : "(missing)");
  }
}

// The margin is 4 MiB and what is left must be more than the need, not equal to it. With 10 MiB
// available, 6 MiB are left: a need of 6 MiB - 1 fits and 6 MiB does not.
TEST(DiskSpace, RoomIsWhatIsAvailableLessTheMargin) {
  constexpr uint64_t MiB = 1 << 20;
  // The extreme rows catch sums that wrap. UINT64_MAX - 4 MiB + 1 plus the margin gives 0, which
  // would seem to fit anywhere. With 0 available, taking the margin off first would wrap to a huge
  // number.
  struct Case {
    uint64_t available;
    uint64_t needed;
    bool room;
  } cases[] = {
      {10 * MiB, 6 * MiB - 1, true},
      {10 * MiB, 6 * MiB, false},
      {4 * MiB, 0, false},
      {4 * MiB + 1, 0, true},
      {0, 0, false},
      {10 * MiB, UINT64_MAX, false},  // a server's huge number never wraps
      {10 * MiB, UINT64_MAX - 4 * MiB + 1, false},
      {UINT64_MAX, UINT64_MAX - 4 * MiB - 1, true},
      {UINT64_MAX, UINT64_MAX - 4 * MiB, false},
  };
  for (const auto& c : cases) {
    DiskSpace space;
    space.m_available = c.available;
    EXPECT_EQ(space.HasRoomFor(c.needed), c.room) << c.available << " for " << c.needed;
  }
}

// The MiB a box asks for are enough, and no more than that: with that much free the need has room,
// with a MiB less it has not.
TEST(DiskSpace, TheRoomABoxAsksForIsTheLeastThatHasRoom) {
  constexpr uint64_t MiB = 1 << 20;
  for (const uint64_t needed :
       {uint64_t{0}, uint64_t{1}, MiB - 1, MiB, 10 * MiB + 300 * 1024, 52 * MiB, 8191 * MiB + 1}) {
    // A need of 0 gives 5, since 4 MiB free only equal the margin. A need of 10 MiB + 300 KiB
    // gives 15: 11 MiB remain after the margin, while with 14 only 10 would.
    const int32_t megabytes = DiskSpace::RoomInMegabytes(needed);
    DiskSpace space;
    space.m_available = static_cast<uint64_t>(megabytes) * MiB;
    EXPECT_TRUE(space.HasRoomFor(needed)) << needed;
    space.m_available -= MiB;
    EXPECT_FALSE(space.HasRoomFor(needed)) << needed;
  }
  // A need no box can name whole names the largest number it can.
  for (const uint64_t needed : {uint64_t{INT32_MAX} * MiB, UINT64_MAX})
    EXPECT_EQ(DiskSpace::RoomInMegabytes(needed), INT32_MAX) << needed;
}

TEST(DiskSpace, QueriesTheVolumeOfAFolder) {
  TempDir dir;
  DiskSpace space;
  EXPECT_EQ(space.m_available + space.m_total + space.m_totalFree, 0u);
  const std::u16string folder = platform::Utf8ToUtf16(dir.Root());
  ASSERT_TRUE(space.Query(folder));
  EXPECT_GT(space.m_total, 0u);
  // A volume may hold back free blocks from ordinary users, so the two numbers can differ, but
  // only in this direction.
  EXPECT_LE(space.m_available, space.m_totalFree);
  EXPECT_LE(space.m_totalFree, space.m_total);
  // Query leaves this field at zero, so it cannot be used to work out a cluster size.
  EXPECT_EQ(space.m_sectorsPerCluster, 0u);
  ErrorCodeStack::Clear();
  EXPECT_FALSE(space.Query(u"/no/such/folder/anywhere"));
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());  // callers report their own code
}

std::u16string Wide(const std::string& path) {
  std::u16string wide;
  return Utf8String(path.c_str()).ToWideString(wide);
}

// A user folder not made yet (a home without Documents) still has a volume to measure: that of
// its nearest folder that is there.
TEST(DiskSpace, AFolderNotMadeYetIsMeasuredOnItsNearestFolderThatIsThere) {
  TempDir dir;
  // For "file/below" the parent exists but is no folder, so the search has to go on up to the
  // TempDir.
  WriteText(dir.Native("file"), "a file in the way");
  DiskSpace there;
  ASSERT_TRUE(there.QueryNearest(Wide(dir.Root())));
  std::string mountPoint;
  ASSERT_EQ(platform::fs::RealFileSystem().FindMountPoint(dir.Root(), mountPoint), 0);
  EXPECT_EQ(there.m_mountPoint, mountPoint);
  for (const std::string& missing : {dir.Native("Documents/My Games/HALCYON - Tidewake"),
                                     dir.Native("file/below"), dir.Native("Documents/")}) {
    DiskSpace space;
    EXPECT_FALSE(space.Query(Wide(missing))) << missing;
    ASSERT_TRUE(space.QueryNearest(Wide(missing))) << missing;
    // The total is compared and not the free space, which other programs can change between the
    // two queries.
    EXPECT_EQ(space.m_total, there.m_total) << missing;
    EXPECT_EQ(space.m_mountPoint, mountPoint) << missing;
  }
  FaultyFileSystem fs;
  // The made-up mount point shows that QueryNearest asks the file system in place and not the real
  // one.
  fs.SetMountPoint("/mnt/games");
  ScopedFileSystem scope(fs);
  DiskSpace space;
  ASSERT_TRUE(space.QueryNearest(Wide(dir.Native("Documents/My Games"))));
  EXPECT_EQ(space.m_mountPoint, "/mnt/games");
  // An empty path has no folder above it to fall back on.
  EXPECT_FALSE(space.QueryNearest(u""));
}

TEST(DiskSpace, FreeSpaceAndClusterSizeOfAPath) {
  ErrorCodeStack::Clear();
  FaultyFileSystem fs;
  VolumeInfo volume;
  // The number does not fit in 32 bits, so a narrowed result would be noticed.
  volume.available = 123456789012ull;
  volume.blockSize = 4096;
  fs.SetVolume(volume);
  {
    // Limited to this block, so the checks for a missing name below run on the real file system.
    ScopedFileSystem scope(fs);
    uint64_t value = 0;
    EXPECT_TRUE(FileUtil::GetFreeDiskSpace("/anything", &value));
    EXPECT_EQ(value, 123456789012ull);
    EXPECT_TRUE(FileUtil::GetClusterSize("/anything", &value));
    EXPECT_EQ(value, 4096u);
  }
  // A name that is not there in a folder that is: the not-found of either system. (Windows tells
  // a missing folder on the way by a number of its own.)
  TempDir dir;
  uint64_t value = 0;
  EXPECT_FALSE(FileUtil::GetFreeDiskSpace(dir.Path("missing"), &value));
  EXPECT_EQ(Codes(), (ErrorCodeList{2, ERR_WIN32_ERROR}));
  EXPECT_FALSE(FileUtil::GetClusterSize(dir.Path("missing"), &value));
  EXPECT_EQ(Codes(), (ErrorCodeList{2, ERR_WIN32_ERROR}));
}

TEST(WriteFileReplacing, TheTargetIsOldOrNewNeverPartial) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("cfg"), "old contents");
  std::string fresh(100000, 'n');
  // Each row stops a different step, from creating the file to the rename. Running out of space is
  // ERR_DISK_FULL even when only the flush reports it, and an error from close counts as a failed
  // write, because some systems report lost data only then.
  struct Case {
    const char* name;
    FaultRule rule;
    uint64_t budget;
    int lastCode;
  } cases[] = {
      {"full disk", FaultRule(), 50000, ERR_DISK_FULL},
      {"write error", FaultRule::Fail(FsOp::Write, EIO), 0, ERR_WIN32_ERROR},
      {"flush", FaultRule::Fail(FsOp::Sync, ENOSPC), 0, ERR_DISK_FULL},
      {"close", FaultRule::Fail(FsOp::Close, EIO), 0, ERR_WIN32_ERROR},
      {"rename", FaultRule::Fail(FsOp::Rename, EBUSY), 0, ERR_WIN32_ERROR},
      {"create", FaultRule::Fail(FsOp::Open, EACCES), 0, ERR_WIN32_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCodeStack::Clear();
    FaultyFileSystem fs;
    ScopedFileSystem scope(fs);
    fs.AddRule(c.rule);
    if (c.budget != 0)
      fs.SetWriteBudget(c.budget);
    EXPECT_FALSE(WriteFileReplacing(dir.Path("cfg"), fresh.data(), fresh.size()));
    EXPECT_EQ(ErrorCodeStack::Last(), c.lastCode);
    EXPECT_EQ(ReadText(dir.Native("cfg")), "old contents");
    // No half-written file may stay beside the target.
    EXPECT_EQ(NamesIn(dir.Root()), (std::vector<std::string>{"cfg"}));
  }
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  EXPECT_TRUE(WriteFileReplacing(dir.Path("cfg"), fresh.data(), fresh.size()));
  EXPECT_EQ(ReadText(dir.Native("cfg")), fresh);
  EXPECT_EQ(fs.CallCount(FsOp::Sync), 1);
  // Flushing the file secures its contents. On POSIX systems the rename itself is certain to
  // survive a power loss only once the folder has been flushed too.
  EXPECT_EQ(fs.CallCount(FsOp::SyncDirectory), 1);
  // A null pointer is accepted with a size of 0 and gives an empty file.
  EXPECT_TRUE(WriteFileReplacing(dir.Path("empty"), nullptr, 0));
  EXPECT_EQ(ReadText(dir.Native("empty")), "");
  EXPECT_EQ(NamesIn(dir.Root()), (std::vector<std::string>{"cfg", "empty"}));
}

}  // namespace
}  // namespace orvyn::foundation::testing
