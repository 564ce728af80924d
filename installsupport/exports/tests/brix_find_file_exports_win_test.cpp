#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installsupport/exports/tests/brix_library.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "platform/core/utf8_wide_win.h"

namespace orvyn::installsupport {
namespace {

// The installer may import by ordinal: each name keeps its number, 1 to 20 in the table's order.
TEST(BrixExportsWinTest, EachExportHasItsOrdinal) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  HMODULE module = ::GetModuleHandleW(L"BrixFindFile.dll");
  ASSERT_NE(module, nullptr);
  for (size_t i = 0; i < kBrixExports.size(); ++i) {
    SCOPED_TRACE(kBrixExports[i]);
    const auto byOrdinal = ::GetProcAddress(module, MAKEINTRESOURCEA(i + 1));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(byOrdinal), brix.File().Symbol(kBrixExports[i].c_str()));
  }
  EXPECT_EQ(::GetProcAddress(module, MAKEINTRESOURCEA(kBrixExports.size() + 1)), nullptr);
}

// A file another program holds open without sharing its deletion (the game, still running) stays
// with its folders; the walk goes on past it and records the system's sharing violation.
TEST(BrixExportsWinTest, AFileHeldOpenStaysAndTheWalkGoesOn) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  TempTree tree;
  tree.File("bin/game.exe");
  tree.File("readme.txt");
  const std::wstring held = tree.Path("bin/game.exe").wstring();
  HANDLE file = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);

  brix.FindFile_SetMode(1);
  const std::u16string root = platform::Utf8ToUtf16(testsupport::Utf8Text(tree.Root()));
  ASSERT_EQ(brix.FindFile_Init(root.c_str()), 1);
  char16_t out[1024];
  int reports = 0;
  while (brix.FindFile_Next(out) != 0 && reports < 100)
    ++reports;
  brix.FindFile_SetMode(0);
  ::CloseHandle(file);

  EXPECT_EQ(reports, 4);  // the two files, bin and the root
  EXPECT_EQ(brix.FindFile_GetErrorStatus(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(tree.Exists("bin/game.exe"));
  EXPECT_FALSE(tree.Exists("readme.txt"));
}

// A window that is not there is not brought forward, and nothing of the system's is touched.
TEST(BrixExportsWinTest, ForegroundOfNoWindowAnswersZero) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  EXPECT_EQ(brix.FindFile_ForegroundWindow(nullptr), 0);
}

}  // namespace
}  // namespace orvyn::installsupport
