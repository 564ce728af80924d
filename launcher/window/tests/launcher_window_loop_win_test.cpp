// The launcher's message loop hands each key press to its browser before the key's window.
#include <gtest/gtest.h>

#include <vector>

#include "launcher/window/tests/window_fakes.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"

namespace orvyn::launcher {
namespace {

constexpr uint32_t WM_TEST_END = platform::WM_USER + 9;

class LauncherWindowLoopTest : public ::testing::Test, public testing::WindowFixture {};

TEST_F(LauncherWindowLoopTest, TheBrowserSeesEachKeyPressFirstAndKeepsThoseItHandles) {
  std::vector<platform::WParam> delivered;
  ASSERT_TRUE(platform::RegisterWindowClass(
      {"LauncherLoopKeys",
       [&](platform::WindowHandle, uint32_t m, platform::WParam wp, platform::LParam) {
         if (m == platform::WM_KEYDOWN)
           delivered.push_back(wp);
         if (m == WM_TEST_END)
           platform::PostQuitMessage(0);
         return platform::LResult{0};
       }}));
  platform::WindowCreation creation;
  creation.className = "LauncherLoopKeys";
  creation.parent = platform::HWND_MESSAGE;
  const platform::WindowHandle target = platform::CreateWindow(creation);
  ASSERT_NE(target, platform::NULL_WINDOW);

  // Tab and Delete are the page's (between the sign-in fields, in an edit field); A is not.
  browser.keysTaken = {0x09, 0x2E};
  for (platform::WParam key : {0x09, 0x41, 0x2E})
    platform::PostMessage(target, platform::WM_KEYDOWN, key, 0);
  platform::PostMessage(target, WM_TEST_END, 0, 0);
  window->RunMessageLoop();

  EXPECT_EQ(browser.offeredKeys, (std::vector<platform::WParam>{0x09, 0x41, 0x2E}));
  EXPECT_EQ(delivered, (std::vector<platform::WParam>{0x41}));
  platform::DestroyWindow(target);
}

}  // namespace
}  // namespace orvyn::launcher
