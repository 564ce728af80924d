/*
 * Checks the count of a folder's direct entries against a real temporary tree and against a file
 * system that fails its listings on demand. The first test grows one tree step by step, so each
 * expected count rests on the entries made before it. The second keeps the tree fixed and varies
 * the injected error and how often it strikes, then reads the answer and the recorded sleeps.
 */
#include "installsupport/findfile/folder_entry_count.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "installsupport/findfile/tests/temp_tree.h"
#include "platform/fs/faulty_file_system.h"
#include "testsupport/wine.h"

namespace orvyn::installsupport {
namespace {
namespace fs = platform::fs;

TEST(GetNumberOfFileAndDirTest, CountsDirectEntriesOnly) {
  TempTree tree;
  EXPECT_EQ(GetNumberOfFileAndDir(fs::RealFileSystem(), testsupport::Utf8Text(tree.Root())), 0);
  EXPECT_EQ(
      GetNumberOfFileAndDir(fs::RealFileSystem(), testsupport::Utf8Text(tree.Root()) + "/missing"),
      -1);
  tree.File("a.txt");
  tree.File("sub/b.txt");
  tree.File("sub/c/d.txt");
  // The two are a.txt and sub; b.txt, c and d.txt lie deeper and add nothing.
  EXPECT_EQ(GetNumberOfFileAndDir(fs::RealFileSystem(), testsupport::Utf8Text(tree.Root())), 2);
  // A link counts as an entry, whatever it points to (Wine makes none).
  if (!testsupport::RunningUnderWine()) {
    std::filesystem::create_symlink("/nonexistent", tree.Path("dangling"));
    EXPECT_EQ(GetNumberOfFileAndDir(fs::RealFileSystem(), testsupport::Utf8Text(tree.Root())), 3);
  }
  // A path that names a file answers -1 like a missing one, while an empty folder answers 0.
  EXPECT_EQ(GetNumberOfFileAndDir(fs::RealFileSystem(), testsupport::Utf8Text(tree.Path("a.txt"))),
            -1);
}

TEST(GetNumberOfFileAndDirTest, OnlyALockViolationIsTriedAgain) {
  TempTree tree;
  tree.File("a.txt");
  struct Case {
    int error;
    int failures;
    int expected;
    size_t sleeps;
  };
  const Case cases[] = {
      {EAGAIN, 2, 1, 2},    // a lock that goes away
      {EAGAIN, 10, 1, 10},  // the eleventh try still counts
      {EAGAIN, 11, -1, 10},
      {EACCES, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    fs::FaultyFileSystem faulty;
    // The rule fails the first c.failures listings and then lets them through: after 10 failures
    // the eleventh listing finds a.txt, while 11 failures use up the last try.
    faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::ListDirectory, c.error, "", c.failures));
    EXPECT_EQ(GetNumberOfFileAndDir(faulty, testsupport::Utf8Text(tree.Root())), c.expected);
    // Builds c.sleeps elements of value 10, so both the number of waits and the length of each are
    // compared.
    EXPECT_EQ(faulty.Sleeps(), std::vector<uint32_t>(c.sleeps, 10));
  }
}

}  // namespace
}  // namespace orvyn::installsupport
