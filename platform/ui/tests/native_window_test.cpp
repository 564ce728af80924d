#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/native_window.h"
#include "platform/ui/tests/display_windows.h"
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

}  // namespace
}  // namespace orvyn::platform
