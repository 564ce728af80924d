// A file another program holds without sharing: what Linux cannot show, Windows reports with its
// own sharing violation.
#include <gtest/gtest.h>

#include <string>

#include "foundation/files/file_util.h"
#include "foundation/files/tests/test_support.h"
#include "foundation/files/win32_file.h"

// Last: the system's macros would rename the file utilities' own functions of the same names.
#include "platform/core/system_handle_win.h"
#include "platform/core/utf8_wide_win.h"

namespace orvyn::foundation {
namespace {

using testing::Codes;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Holds the file open with no sharing for the life of the object.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) {
    m_handle.Reset(::CreateFileW(platform::WideFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  bool Held() const { return m_handle.Valid(); }

 private:
  platform::OwnedHandle m_handle;
};

TEST(HeldFiles, DeleteMoveAndOpenReportTheSharingViolationAfterTheirRetries) {
  TempDir dir;
  WriteText(dir.Native("held"), "h");
  const Utf8String held = dir.Path("held");
  {
    HeldFile holder(dir.Native("held"));
    ASSERT_TRUE(holder.Held());

    EXPECT_FALSE(FileUtil::Delete(held, true, 2, 10));
    EXPECT_EQ(Codes(), (ErrorCodeList{32, ERR_WIN32_ERROR}));
    EXPECT_FALSE(FileUtil::MoveReplace(held, dir.Path("moved"), false, 1));
    EXPECT_EQ(Codes(), (ErrorCodeList{32, ERR_WIN32_ERROR}));
    Win32File file;
    EXPECT_FALSE(file.Open(held, "rb", 1));
    EXPECT_EQ(Codes(), (ErrorCodeList{32, ERR_WIN32_ERROR}));
  }
  // Let go, the same calls succeed.
  EXPECT_TRUE(FileUtil::MoveReplace(held, dir.Path("moved"), false, 0));
  EXPECT_EQ(ReadText(dir.Native("moved")), "h");
  EXPECT_TRUE(FileUtil::Delete(dir.Path("moved"), false, 0, 10));
}

}  // namespace
}  // namespace orvyn::foundation
