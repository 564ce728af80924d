// The suite's numbers are taken before <windows.h> names the same ones as macros; the system's
// own failures must then report exactly those numbers.
#include "platform/core/win32_error.h"

namespace {

// Keeps the constants as plain members, because after <windows.h> the preprocessor turns a name
// such as ERROR_FILE_NOT_FOUND into a number and the qualified form no longer compiles.
struct SuiteNumbers {
  int fileNotFound = orvyn::platform::ERROR_FILE_NOT_FOUND;
  int pathNotFound = orvyn::platform::ERROR_PATH_NOT_FOUND;
  int alreadyExists = orvyn::platform::ERROR_ALREADY_EXISTS;
  int dirNotEmpty = orvyn::platform::ERROR_DIR_NOT_EMPTY;
  int invalidHandle = orvyn::platform::ERROR_INVALID_HANDLE;
  int invalidName = orvyn::platform::ERROR_INVALID_NAME;
  int sharingViolation = orvyn::platform::ERROR_SHARING_VIOLATION;
};

}  // namespace

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/core/utf8_wide_win.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {
namespace {

TEST(Win32Error, TheSystemsFailuresReportTheSuitesNumbers) {
  const SuiteNumbers suite;
  testsupport::TempFolder folder("orvyn-win32-error");
  const std::wstring root = WideFromUtf8(folder.Root());
  ASSERT_TRUE(CreateDirectoryW((root + L"\\full").c_str(), nullptr));
  folder.Write("full/file.txt", "x");
  // A share mode of 0 makes every further open of this file fail while the handle lives. The file
  // also keeps its folder from being empty for the removal case.
  const HANDLE held = CreateFileW((root + L"\\full\\file.txt").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  // Gives 0 when the open succeeds, so an unexpected success shows up as a mismatch with the
  // nonzero number expected. The error is read right after the failed call, before another call
  // can replace it.
  const auto openFails = [](const std::wstring& path) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return 0;
    }
    return static_cast<int>(GetLastError());
  };
  struct Case {
    const char* what;
    int reported;
    int expected;
  };
  // The failures happen while this list is built, from top to bottom, and each row stores its
  // error number at once. The folder "full" already exists and holds a file, so making it again
  // and removing it must both fail.
  const Case cases[] = {
      {"missing file", openFails(root + L"\\missing.txt"), suite.fileNotFound},
      {"missing folder", openFails(root + L"\\missing\\file.txt"), suite.pathNotFound},
      {"file held without sharing", openFails(root + L"\\full\\file.txt"), suite.sharingViolation},
      {"name with a wildcard", openFails(root + L"\\bad*name"), suite.invalidName},
      {"folder made twice",
       CreateDirectoryW((root + L"\\full").c_str(), nullptr) ? 0 : static_cast<int>(GetLastError()),
       suite.alreadyExists},
      {"full folder removed",
       RemoveDirectoryW((root + L"\\full").c_str()) ? 0 : static_cast<int>(GetLastError()),
       suite.dirNotEmpty},
      {"closed twice",
       [] {
         const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
         CloseHandle(event);
         // The handle is no longer valid after the first close. The second follows directly, with
         // no handle opened in between that could be given the same value.
         return CloseHandle(event) ? 0 : static_cast<int>(GetLastError());
       }(),
       suite.invalidHandle},
  };
  // Only compares; the system calls have all been made by now.
  for (const Case& c : cases)
    EXPECT_EQ(c.reported, c.expected) << c.what;
  // Held until here because the sharing case needs the file open. It is closed before the
  // temporary folder's destructor runs, as a file open without sharing cannot be deleted.
  CloseHandle(held);
}

}  // namespace
}  // namespace orvyn::platform
