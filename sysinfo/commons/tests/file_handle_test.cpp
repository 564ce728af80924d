/*
 * Checks the handle on files in a fixture tree: one test follows the position through writes,
 * reads and a move, the other asks everything of a handle that has no file.
 */
#include "sysinfo/commons/file_handle.h"

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/testing/fixture_tree.h"

namespace orvyn::sysinfo {
namespace {

using platform::fs::Access;
using platform::fs::Disposition;
using platform::fs::SeekOrigin;

TEST(FileHandle, WritesReadsAndMeasuresWithoutMovingThePosition) {
  testing::FixtureTree tree;
  const std::string path = tree.Path("settings.dat");
  {
    // The scope ends this handle, so the file is closed before its content is compared.
    FileHandle file = FileHandle::Open(path, Access::Write, Disposition::CreateAlways);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    // From position 4, "ab" replaces "45" and the length stays 10.
    EXPECT_EQ(file.Seek(4, SeekOrigin::Begin), 4);
    EXPECT_EQ(file.Write("ab", 2), 2u);
  }
  EXPECT_EQ(tree.Read("settings.dat"), "0123ab6789");

  FileHandle file = FileHandle::Open(path, Access::Read, Disposition::OpenExisting);
  ASSERT_TRUE(file.IsValid());
  char head[3] = {};
  EXPECT_EQ(file.Read(head, 3), 3u);
  // Asked between two reads on purpose: the position stays at 3, which leaves 10 - 3 = 7 bytes for
  // the next one.
  EXPECT_EQ(file.GetSize(), 10u);
  char rest[16] = {};
  // The read stops at the end of the file and says how much it got.
  EXPECT_EQ(file.Read(rest, sizeof(rest)), 7u);
  EXPECT_EQ(std::string(rest, 7), "3ab6789");
  EXPECT_EQ(file.Read(rest, sizeof(rest)), 0u);

  FileHandle moved = std::move(file);
  // A moved-from unique_ptr is null, so the old handle can still be asked.
  EXPECT_FALSE(file.IsValid());
  EXPECT_TRUE(moved.IsValid());
  moved.Close();
  EXPECT_FALSE(moved.IsValid());
}

TEST(FileHandle, NoFileAnswersZero) {
  testing::FixtureTree tree;
  FileHandle missing =
      FileHandle::Open(tree.Path("missing"), Access::Read, Disposition::OpenExisting);
  EXPECT_FALSE(missing.IsValid());
  char byte = 0;
  EXPECT_EQ(missing.Read(&byte, 1), 0u);
  EXPECT_EQ(missing.Write(&byte, 1), 0u);
  EXPECT_EQ(missing.GetSize(), 0u);
  // Nothing rather than 0, as 0 is a real position.
  EXPECT_FALSE(missing.Seek(0, SeekOrigin::End));
  missing.Close();
}

}  // namespace
}  // namespace orvyn::sysinfo
