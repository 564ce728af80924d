// Paths past the classic 260-character limit: the file utilities reach them as any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/file_util.h"
#include "foundation/files/tests/test_support.h"
#include "foundation/files/win32_file.h"

namespace orvyn::foundation {
namespace {

using testing::Str;
using testing::TempDir;

TEST(LongPaths, FoldersAndFilesPastTheClassicLimitAreMadeWrittenListedAndRemoved) {
  TempDir dir;
  std::string folder = dir.Native("tree");
  // Six levels, each a separator and 50 letters, add 306 characters, so the path passes 300
  // wherever the temporary folder lies. The length comes from depth: a single name stays far below
  // the 255 characters Windows allows one.
  for (int level = 0; level < 6; ++level)
    folder += "\\" + std::string(50, static_cast<char>('a' + level));
  ASSERT_GT(folder.size(), 300u);
  const Utf8String file((folder + "\\data.bin").c_str());

  ASSERT_TRUE(FileUtil::CreateDirectoryTree(Utf8String(folder.c_str())));
  Win32File output;
  ASSERT_TRUE(output.Open(file, "wb", 0));
  uint64_t done = 0;
  ASSERT_TRUE(output.Write("long", 4, &done));
  // On Windows a file that is still open can keep its folder from being removed, so the handle
  // goes before the calls below.
  output.Close();

  uint64_t size = 0;
  ASSERT_TRUE(FileUtil::GetSize(file, &size));
  EXPECT_EQ(size, 4u);
  std::vector<Utf8String> listed;
  // The search starts at a short path and builds the long one itself; the IsFile check then proves
  // that the listed path can be used as it stands.
  EXPECT_EQ(FileUtil::ListFilesRecursive(listed, Utf8String(dir.Native("tree").c_str()), "*.bin"),
            1);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(FileUtil::IsFile(listed[0])) << Str(listed[0]);
  EXPECT_TRUE(FileUtil::Copy(file, Utf8String((folder + "\\copy.bin").c_str())));
  int count = 0;
  EXPECT_TRUE(
      FileUtil::RemoveDirectoryTree(Utf8String(dir.Native("tree").c_str()), true, nullptr, &count));
  // Only the two files, data.bin and copy.bin, are counted; the seven folders removed with them
  // are not.
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(FileUtil::IsDirectory(Utf8String(dir.Native("tree").c_str())));
}

}  // namespace
}  // namespace orvyn::foundation
