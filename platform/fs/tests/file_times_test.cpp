/*
 * Checks that file times can be set and read back by path without loss, that a link's own times
 * are kept apart from its target's, and that a missing file answers ENOENT.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/file_times.h"
#include "platform/fs/native_file_system.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::platform::fs {
namespace {

TEST(FileTimes, SetTimesReadBackToTheNanosecondAndLeaveCreationAlone) {
  testsupport::TempFolder dir("orvyn-times");
  const std::string path = dir / "a.dat";
  testsupport::WriteText(path, "x");
  FileTimes before;
  ASSERT_EQ(GetFileTimes(path, false, before), 0);

  // Both fractions are whole multiples of 100 ns, the finest step Windows stores in a file time.
  // The second lies just below a full second, so rounding up would show in the seconds.
  const TimePoint access{1600000000, 123456700};
  const TimePoint write{1704067200, 999999900};
  ASSERT_EQ(SetFileTimes(path, access, write), 0);
  FileTimes after;
  ASSERT_EQ(GetFileTimes(path, false, after), 0);
  EXPECT_EQ(after.lastAccess, access);
  EXPECT_EQ(after.lastWrite, write);
  // Either the file system's own birth time (unchanged) or the last write standing in for it.
  EXPECT_TRUE(after.creation == before.creation || after.creation == write);
}

TEST(FileTimes, LinksAreDescribedAndSetThemselves) {
  testsupport::TempFolder dir("orvyn-times");
  const std::string target = dir / "target";
  const std::string link = dir / "link";
  testsupport::WriteText(target, "x");
  const int made = NativeFileSystem().CreateSymlink(target, link);
  if (made == ENOSYS)
    GTEST_SKIP() << "this system makes no symbolic links";
  ASSERT_EQ(made, 0);
  FileTimes targetBefore;
  ASSERT_EQ(GetFileTimes(target, false, targetBefore), 0);

  // The path names the link, and it is the link that gets the times: the target must keep its last
  // write.
  ASSERT_EQ(SetFileTimes(link, TimePoint{1000, 0}, TimePoint{2000, 0}), 0);
  FileTimes targetAfter;
  ASSERT_EQ(GetFileTimes(target, false, targetAfter), 0);
  EXPECT_EQ(targetAfter.lastWrite, targetBefore.lastWrite);
  FileTimes linkTimes;
  ASSERT_EQ(GetFileTimes(link, false, linkTimes), 0);
  EXPECT_EQ(linkTimes.lastWrite, (TimePoint{2000, 0}));
  FileTimes followed;
  // With the flag set the same path gives the target's times, so the 2000 stored on the link must
  // not appear.
  ASSERT_EQ(GetFileTimes(link, true, followed), 0);
  EXPECT_EQ(followed.lastWrite, targetBefore.lastWrite);
}

TEST(FileTimes, MissingFilesAnswerTheirErrno) {
  testsupport::TempFolder dir("orvyn-times");
  FileTimes times;
  EXPECT_EQ(GetFileTimes(dir / "missing", false, times), ENOENT);
  EXPECT_EQ(SetFileTimes(dir / "missing", TimePoint{}, TimePoint{}), ENOENT);
}

}  // namespace
}  // namespace orvyn::platform::fs
