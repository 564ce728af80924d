#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/native_window.h"
#include "platform/ui/tests/display_windows.h"
#include "platform/ui/tests/test_windows.h"
#include "platform/ui/window.h"

namespace orvyn::platform {
namespace {

using testing::NativeWindowTest;

TEST_F(NativeWindowTest, OtherThreadsGetNoOnScreenWindows) {
  ASSERT_TRUE(RegisterWindowClass({"TestWorkerWindow", DefWindowProc}));
  WindowHandle made = 1;
  std::thread([&] {
    WindowCreation creation;
    creation.className = "TestWorkerWindow";
    creation.style = WS_POPUP;
    creation.width = 10;
    creation.height = 10;
    made = CreateWindow(creation);
  }).join();
  EXPECT_EQ(made, NULL_WINDOW);
}

TEST_F(NativeWindowTest, MessageOnlyWindowsHaveNoOnScreenPart) {
  const WindowHandle window = testing::MakeDefaultWindow();
  ASSERT_NE(window, NULL_WINDOW);
  Rect client;
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(GetClientRect(window, &client));
  EXPECT_FALSE(InvalidateRect(window, nullptr));
  EXPECT_FALSE(SetWindowRegion(window, Region{{0, 0, 1, 1}}));
  EXPECT_FALSE(PaintScope(window).context());
  DestroyWindow(window);
}

}  // namespace
}  // namespace orvyn::platform
