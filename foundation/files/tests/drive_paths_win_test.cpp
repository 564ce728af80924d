// Paths with drive letters: "C:" alone names the drive's current folder, never its root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/files/contained_path.h"
#include "foundation/files/disk_space.h"
#include "foundation/files/file_util.h"
#include "foundation/files/tests/test_support.h"

// Last: its macros would rename the file utilities' own functions of the same names.
#include <windows.h>

namespace orvyn::foundation {
namespace {

using testing::Str;
using testing::TempDir;

// Stays in a folder for the life of the object and goes back to where it was.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : m_previous(std::filesystem::current_path()) {
    EXPECT_TRUE(FileUtil::ChangeDirectory(Utf8String(folder.c_str())));
  }
  ~WorkingFolder() { std::filesystem::current_path(m_previous); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path m_previous;
};

// A drive letter the machine does not have.
char MissingDrive() {
  const DWORD drives = ::GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0)
      return letter;
  }
  return 0;
}

TEST(DrivePaths, ABareDriveIsNeverTakenForTheFolderItsWorkingFolderIs) {
  TempDir dir;
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("base/sub")));
  const std::string base = dir.Native("base");
  WorkingFolder inside(base);
  const std::string drive = base.substr(0, 2);
  ASSERT_EQ(drive[1], ':') << base;

  Utf8String out;
  EXPECT_FALSE(PlaceInsideFolder(Utf8String(base.c_str()),
                                 Utf8String((drive + "/elsewhere/file").c_str()), out))
      << Str(out);
  EXPECT_FALSE(
      PlaceInsideFolder(Utf8String(drive.c_str()), Utf8String((base + "/sub/file").c_str()), out));
  ASSERT_TRUE(
      PlaceInsideFolder(Utf8String(base.c_str()), Utf8String((base + "/sub/file").c_str()), out));
  EXPECT_EQ(testsupport::Utf8Path(Str(out)), testsupport::Utf8Path(base + "/sub/file"));
}

TEST(DrivePaths, FreeSpaceOfAFolderNotMadeYetIsThatOfItsDrive) {
  TempDir dir;
  WorkingFolder inside(dir.Root());
  const std::string drive = dir.Root().substr(0, 2);
  DiskSpace space;
  ASSERT_TRUE(space.QueryNearest(u"" + std::u16string(drive.begin(), drive.end()) +
                                 u"/no/such/folder/here"));
  EXPECT_EQ(space.m_mountPoint.substr(1), ":/");
  EXPECT_GT(space.m_total, 0u);

  const char missing = MissingDrive();
  ASSERT_NE(missing, 0);
  DiskSpace none;
  EXPECT_FALSE(none.QueryNearest(std::u16string(1, static_cast<char16_t>(missing)) + u":/x/y"));
}

}  // namespace
}  // namespace orvyn::foundation
