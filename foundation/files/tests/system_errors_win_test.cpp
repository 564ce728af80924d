// A failure the system reports is listed under its own number: the file layer answers in errno
// values, which fold several of the system's numbers into one, and the error stack must not show
// the fold (a missing folder is 3, not the 2 of a missing file).
#include <gtest/gtest.h>

#include <functional>

#include "foundation/files/file_util.h"
#include "foundation/files/tests/test_support.h"
#include "foundation/files/win32_file.h"

namespace orvyn::foundation {
namespace {

using testing::Codes;
using testing::TempDir;
using testing::WriteText;

TEST(SystemErrors, TheStackListsTheSystemsOwnNumber) {
  TempDir dir;
  WriteText(dir.Native("file.txt"), "x");
  Win32File file;
  struct Case {
    const char* what;
    std::function<bool()> call;
    int number;
  };
  const Case cases[] = {
      {"a missing file", [&] { return file.Open(dir.Path("missing.txt"), "rb", 0); }, 2},
      {"a file in a missing folder",
       [&] { return file.Open(dir.Path("missing/file.txt"), "rb", 0); }, 3},
      {"a file below a file", [&] { return file.Open(dir.Path("file.txt/sub"), "rb", 0); }, 3},
      {"a name with a wildcard", [&] { return file.Open(dir.Path("bad*name"), "rb", 0); }, 123},
      {"a folder named with a wildcard",
       [&] { return FileUtil::CreateDirectoryTree(dir.Path("bad?folder/sub")); }, 123},
  };
  for (const Case& c : cases) {
    ErrorCodeStack::Clear();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(Codes(), (ErrorCodeList{c.number, ERR_WIN32_ERROR})) << c.what;
  }
}

}  // namespace
}  // namespace orvyn::foundation
