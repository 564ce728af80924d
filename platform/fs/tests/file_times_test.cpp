#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/file_times.h"

namespace orvyn::platform::fs {
namespace {

class TimesDir {
 public:
  TimesDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvyn-times-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    m_path = pattern;
  }
  ~TimesDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

TEST(FileTimes, SetTimesReadBackToTheNanosecondAndLeaveCreationAlone) {
  TimesDir dir;
  const std::string path = dir / "a.dat";
  std::ofstream(path) << "x";
  FileTimes before;
  ASSERT_EQ(GetFileTimes(path, false, before), 0);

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
  TimesDir dir;
  const std::string target = dir / "target";
  const std::string link = dir / "link";
  std::ofstream(target) << "x";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  FileTimes targetBefore;
  ASSERT_EQ(GetFileTimes(target, false, targetBefore), 0);

  ASSERT_EQ(SetFileTimes(link, TimePoint{1000, 0}, TimePoint{2000, 0}), 0);
  FileTimes targetAfter;
  ASSERT_EQ(GetFileTimes(target, false, targetAfter), 0);
  EXPECT_EQ(targetAfter.lastWrite, targetBefore.lastWrite);
  FileTimes linkTimes;
  ASSERT_EQ(GetFileTimes(link, false, linkTimes), 0);
  EXPECT_EQ(linkTimes.lastWrite, (TimePoint{2000, 0}));
  FileTimes followed;
  ASSERT_EQ(GetFileTimes(link, true, followed), 0);
  EXPECT_EQ(followed.lastWrite, targetBefore.lastWrite);
}

TEST(FileTimes, MissingFilesAnswerTheirErrno) {
  TimesDir dir;
  FileTimes times;
  EXPECT_EQ(GetFileTimes(dir / "missing", false, times), ENOENT);
  EXPECT_EQ(SetFileTimes(dir / "missing", TimePoint{}, TimePoint{}), ENOENT);
}

}  // namespace
}  // namespace orvyn::platform::fs
