/*
 * Checks the comparison of a volume's available bytes with a need in megabytes, and which path is
 * asked for that volume. Most figures come from a faked volume, so the results do not depend on
 * the disk the tests run on. The real file system serves for missing paths and for roots, where
 * the path itself decides the outcome.
 */
#include "installsupport/findfile/target_space.h"

#include <gtest/gtest.h>

#include "installsupport/findfile/tests/system_facts.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "platform/core/win32_error.h"
#include "platform/fs/faulty_file_system.h"

namespace orvyn::installsupport {
namespace {
namespace fs = platform::fs;

// Gives each field a different value when bytes is above 0, so reading the wrong one shows: for
// 499,999,999 available, totalFree is 500,004,095 and would wrongly satisfy a need of 500 MB.
fs::VolumeInfo VolumeWithAvailable(uint64_t bytes) {
  fs::VolumeInfo volume;
  volume.available = bytes;
  volume.total = bytes * 2;
  volume.totalFree = bytes + 4096;  // more than the caller may use: only "available" counts
  return volume;
}

TEST(CheckTargetSpaceTest, MegabytesAreMillionsOfBytesAvailableToTheCaller) {
  TempTree tree;
  struct Case {
    uint64_t available;
    int32_t megabytes;
    int expected;
  };
  // The limit is inclusive: 500 MB needs exactly 500,000,000 bytes, and one byte less is too
  // little. A need of zero or below is met even by an empty volume. For 5000 MB a product cut to
  // 32 bits would be 705,032,704, and the row with 4,999,999,999 bytes would pass as enough.
  const Case cases[] = {
      {500'000'000, 500, TARGET_SPACE_ENOUGH},
      {499'999'999, 500, TARGET_SPACE_TOO_LITTLE},
      {0, 0, TARGET_SPACE_ENOUGH},
      {0, -5, TARGET_SPACE_ENOUGH},
      // Above 2,147 MB the product no longer fits 32 bits.
      {4'999'999'999, 5000, TARGET_SPACE_TOO_LITTLE},
      {5'000'000'000, 5000, TARGET_SPACE_ENOUGH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.megabytes);
    fs::FaultyFileSystem faulty;
    faulty.SetVolume(VolumeWithAvailable(c.available));
    EXPECT_EQ(CheckTargetSpaceMb(faulty, testsupport::Utf8Text(tree.Root()), c.megabytes),
              c.expected);
  }
}

TEST(CheckTargetSpaceTest, MissingMakerFolderIsMeasuredAtItsParent) {
  TempTree tree;
  struct Case {
    bool makerFolderExists;
    const char* suffix;
    int makerQueries;
  };
  // The rows share one tree and the folder is not removed between them, so those that need it
  // missing must come before the one that makes it. The last row shows that a longer name starting
  // the same way is not taken for the maker folder.
  const Case cases[] = {
      {false, "/Kestrel/", 0},
      {false, "/Kestrel//", 0},
      {true, "/Kestrel/", 1},
      {false, "/Kestrels", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    if (c.makerFolderExists)
      tree.Folder("Kestrel");
    fs::FaultyFileSystem faulty;
    faulty.SetVolume(VolumeWithAvailable(500'000'000));
    EXPECT_EQ(CheckTargetSpaceMb(faulty, testsupport::Utf8Text(tree.Root()) + c.suffix, 500), 0);
    EXPECT_EQ(faulty.CallCount(fs::FsOp::QueryVolume), 1);
    // With one query in total, a count of 0 here means that the query went to a path without the
    // maker folder.
    EXPECT_EQ(faulty.CallCount(fs::FsOp::QueryVolume, "Kestrel"), c.makerQueries);
  }
}

TEST(CheckTargetSpaceTest, FailedQueryAnswersTheWin32Error) {
  TempTree tree;
  EXPECT_EQ(CheckTargetSpaceMb(fs::RealFileSystem(),
                               testsupport::Utf8Text(tree.Root()) + "/nowhere/deeper", 1),
            MissingPathSpaceError());
  fs::FaultyFileSystem faulty;
  faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::QueryVolume, EACCES));
  EXPECT_EQ(CheckTargetSpaceMb(faulty, testsupport::Utf8Text(tree.Root()), 1),
            platform::ERROR_ACCESS_DENIED);
}

TEST(CheckTargetSpaceTest, TheFileSystemRootKeepsItsSeparator) {
  for (const std::string& root : FileSystemRoots()) {
    SCOPED_TRACE(root);
    // A need of 0 is met by any volume that answers, so only a failed query can spoil this.
    EXPECT_EQ(CheckTargetSpaceMb(fs::RealFileSystem(), root, 0), TARGET_SPACE_ENOUGH);
  }
  EXPECT_NE(CheckTargetSpaceMb(fs::RealFileSystem(), "", 0), TARGET_SPACE_ENOUGH);
}

}  // namespace
}  // namespace orvyn::installsupport
