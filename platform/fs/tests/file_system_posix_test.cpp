// What only POSIX systems have: pipes in folders and the table of mounts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/fs/native_file_system.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform::fs {
namespace {

using TempDir = testsupport::TempFolder;

// Nothing has the pipe open for writing, so a blocking open for reading would hang the test here.
TEST(NativeFileSystem, APipeOpensWithoutWaitingForAWriter) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  NativeFileSystem fs;
  std::unique_ptr<FileHandle> handle;
  ASSERT_EQ(fs.Open(dir / "pipe", Access::Read, Disposition::OpenExisting, handle), 0);
  char c;
  // Starts at 1, so the 0 expected below has to come from Read reporting end of file.
  size_t done = 1;
  EXPECT_EQ(handle->Read(&c, 1, done), 0);
  EXPECT_EQ(done, 0u);
  // A non-blocking open for writing gives ENXIO only while the pipe has no reader, so the reader
  // in handle must be released before the new open.
  EXPECT_EQ(fs.Open(dir / "pipe", Access::Write, Disposition::OpenExisting, handle), ENXIO);
}

TEST(NativeFileSystem, TheMountPointComesFromTheSystemsTable) {
  NativeFileSystem fs;
  std::string mountPoint;
  ASSERT_EQ(fs.FindMountPoint("/proc/self/status", mountPoint), 0);
  EXPECT_EQ(mountPoint, "/proc");
  EXPECT_EQ(fs.FindMountPoint("/no/such/folder", mountPoint), ENOENT);
}

}  // namespace
}  // namespace orvyn::platform::fs
