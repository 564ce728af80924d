#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include "installsupport/exports/tests/brix_library.h"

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

// A window that is not there is not brought forward, and nothing of the system's is touched.
TEST(BrixExportsWinTest, ForegroundOfNoWindowAnswersZero) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  EXPECT_EQ(brix.FindFile_ForegroundWindow(nullptr), 0);
}

}  // namespace
}  // namespace orvyn::installsupport
