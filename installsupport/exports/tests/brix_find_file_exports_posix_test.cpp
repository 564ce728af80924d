#include <gtest/gtest.h>

#include "installsupport/exports/tests/brix_library.h"
#include "testsupport/scoped_env.h"

namespace orvyn::installsupport {
namespace {

using testsupport::ScopedEnv;

TEST(BrixExportsPosixTest, WithoutADisplayBoxesAnswerZero) {
  BrixLibrary brix;
  ASSERT_TRUE(brix.Loaded()) << brix.Problem();
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_EQ(brix.FindFile_DoModal_With_1Button(nullptr, u"Caption", u"Message", u"OK", 0, 1), 0);
  EXPECT_EQ(brix.FindFile_DoModal_With_3Buttons(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, 7, 9),
            0);
  EXPECT_EQ(brix.FindFile_ForegroundWindow(nullptr), 0);
  ASSERT_EQ(brix.FindFile_Init(u"/nonexistent/folder"), 0);
  EXPECT_EQ(brix.FindFile_Debug(), 0);
}

}  // namespace
}  // namespace orvyn::installsupport
