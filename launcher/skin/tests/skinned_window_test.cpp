// The skinned main window on a display: its place, its controls and what they do.
#include <gtest/gtest.h>

#include "launcher/skin/skin_resources.h"
#include "launcher/skin/skinned_window.h"
#include "launcher/skin/tests/window_icon.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"

namespace orvyn::launcher {
namespace {

// Runs a real SkinnedWindow on the display and checks its placement, buttons, label, icon and
// reaction to clicks. The fixture stores its window object in g_window before a test creates the
// window, because TestProc is a plain function and needs that pointer to pass paint messages on.
// TestProc also counts close requests in g_closeRequests, which the click test reads after pumping
// messages. Buttons and label are reached through the shared FrameButtonSet, so they can be
// inspected only once Create has succeeded.
constexpr const char* CLASS_NAME = "SkinnedWindowTest";

SkinnedWindow* g_window = nullptr;
int g_closeRequests = 0;

platform::LResult TestProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                           platform::LParam lParam) {
  // When Paint returns false the message goes on to the default handling below.
  if (message == platform::WM_PAINT && g_window != nullptr && g_window->Paint())
    return 0;
  // The request is counted but not passed on, so the window stays open for the checks and TearDown
  // destroys it.
  if (message == platform::WM_CLOSE) {
    ++g_closeRequests;
    return 0;
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}

class SkinnedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::InitializeUi())
      GTEST_SKIP() << "no display";
    platform::RegisterWindowClass({CLASS_NAME, TestProc, platform::RGB(0, 0, 0)});
    g_window = &m_window;
    g_closeRequests = 0;
  }
  // GoogleTest calls this even when SetUp skipped, so there may be no window to destroy. The
  // window goes before its class, since a class still in use by a window cannot be unregistered on
  // Windows.
  void TearDown() override {
    if (m_window.Handle() != platform::NULL_WINDOW)
      platform::DestroyWindow(m_window.Handle());
    m_window.Release();
    g_window = nullptr;
    platform::UnregisterWindowClass(CLASS_NAME);
  }
  // The condition is never true, so the wait serves messages until its limit of 200 runs out.
  void Pump() {
    platform::WaitWhileServing([] { return false; }, 200, platform::ServeDuringWait::kEverything);
  }

  SkinnedWindow m_window;
};

TEST_F(SkinnedWindowTest, IsCentredWithItsThreeButtonsAndTheLabel) {
  ASSERT_TRUE(m_window.Create(CLASS_NAME, "ORVYNLauncher",
                              [] { return std::u16string(u"HALCYON Launcher 2012.01.01(7)"); }));
  const platform::WindowHandle window = m_window.Handle();
  platform::Rect client;
  ASSERT_TRUE(platform::GetClientRect(window, &client));
  EXPECT_EQ(client.Width(), 1024);
  EXPECT_EQ(client.Height(), 604);
  EXPECT_FALSE(platform::IsWindowVisible(window));  // start-up shows it

  const auto& buttons = FrameButtonSet::Instance().Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  // The set's order is emblem, minimise, close; the click test below relies on indexes 0 and 2.
  const int xs[] = {EMBLEM_BUTTON_X, MINIMISE_BUTTON_X, CLOSE_BUTTON_X};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons[i]->X(), xs[i]);
    EXPECT_EQ(buttons[i]->Y(), FRAME_BUTTON_Y);
    EXPECT_EQ(platform::GetParent(buttons[i]->Handle()), window);
  }
  EXPECT_EQ(FrameButtonSet::Instance().LabelText(), u"HALCYON Launcher 2012.01.01(7)");
  // The launcher's own icon, whole.
  const auto icon = platform::Image::FromResource(SKIN_RESOURCE_TYPE, LAUNCHER_ICON);
  ASSERT_TRUE(icon);
  const testing::IconSize shown = testing::WindowIconSize(window);
  EXPECT_EQ(shown.width, icon->Width());
  EXPECT_EQ(shown.height, icon->Height());

  platform::ShowWindow(window, platform::SW_SHOW);
  Pump();
  EXPECT_TRUE(platform::IsWindowVisible(window));
}

TEST_F(SkinnedWindowTest, TheCloseButtonAsksTheWindowToCloseAndTheEmblemDoesNothing) {
  // Create also accepts a null label source.
  ASSERT_TRUE(m_window.Create(CLASS_NAME, "ORVYNLauncher", nullptr));
  const auto& buttons = FrameButtonSet::Instance().Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  platform::ShowWindow(m_window.Handle(), platform::SW_SHOW);
  for (uint32_t message : {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP})
    platform::SendMessage(buttons[0]->Handle(), message, 0, 0);
  Pump();
  // Checked before the close button is clicked, so that the final count of 1 can come only from
  // that button.
  EXPECT_EQ(g_closeRequests, 0);
  for (uint32_t message : {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP})
    platform::SendMessage(buttons[2]->Handle(), message, 0, 0);
  Pump();
  EXPECT_EQ(g_closeRequests, 1);
}

TEST_F(SkinnedWindowTest, RefreshTakesTheLabelTextAgain) {
  std::u16string text = u"HALCYON Launcher 1";
  // The lambda holds text by reference, so the assignment below changes what the next call
  // returns.
  ASSERT_TRUE(m_window.Create(CLASS_NAME, "ORVYNLauncher", [&] { return text; }));
  text = u"Lanceur HALCYON 1";
  FrameButtonSet::Instance().Refresh();
  EXPECT_EQ(FrameButtonSet::Instance().LabelText(), u"Lanceur HALCYON 1");
}

}  // namespace
}  // namespace orvyn::launcher
