// The launcher window's procedure on a display: a press on the window.
#include "launcher/procedure/tests/procedure_fixture.h"
#include "platform/ui/native_window.h"
#include "testsupport/wait_until.h"

namespace orvyn::launcher::testing {
namespace {

constexpr const char* PAGE_CLASS = "LauncherProcedureTestPage";

class LauncherWindowOnScreen : public LauncherProcedureTest {
 protected:
  void SetUp() override {
    if (!platform::InitializeUi())
      GTEST_SKIP() << "no display";
    LauncherProcedureTest::SetUp();
    platform::RegisterWindowClass({PAGE_CLASS, platform::DefWindowProc});
  }
  void TearDown() override {
    LauncherProcedureTest::TearDown();
    platform::UnregisterWindowClass(PAGE_CLASS);
  }

  // The launcher's window with the page's host inside it, shown.
  platform::WindowHandle CreateWithPage() {
    platform::WindowCreation creation;
    creation.className = TEST_CLASS;
    creation.style = platform::WS_POPUP;
    creation.x = 40;
    creation.y = 40;
    creation.width = 200;
    creation.height = 120;
    m_window = platform::CreateWindow(creation);
    if (m_window == platform::NULL_WINDOW)
      return platform::NULL_WINDOW;
    page.window->AttachWindow(m_window);
    platform::WindowCreation host;
    host.className = PAGE_CLASS;
    host.style = platform::WS_CHILD | platform::WS_VISIBLE;
    host.x = 20;
    host.y = 40;
    host.width = 160;
    host.height = 60;
    host.parent = m_window;
    const platform::WindowHandle pageHost = platform::CreateWindow(host);
    platform::ShowWindow(m_window, platform::SW_SHOW);
    return pageHost;
  }

  // Repeats the step until the focus is where it is wanted: another window of the display may
  // take it meanwhile.
  static bool FocusReaches(platform::WindowHandle wanted, const std::function<void()>& step) {
    return testsupport::WaitUntil(
        [&] {
          step();
          platform::PumpPendingMessages();
          return platform::GetFocus() == wanted;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(20));
  }
};

// The page holds the keys until the player presses on the window around it: the window then has
// them (as it is dragged by that press).
TEST_F(LauncherWindowOnScreen, APressOnTheWindowTakesTheFocusFromThePage) {
  const platform::WindowHandle pageHost = CreateWithPage();
  ASSERT_NE(pageHost, platform::NULL_WINDOW);
  ASSERT_TRUE(FocusReaches(pageHost, [&] { platform::SetFocus(pageHost); }));
  // The press, and its release, which ends the drag the press began.
  EXPECT_TRUE(
      FocusReaches(m_window,
                   [&] {
                     platform::SendMessage(m_window, platform::WM_LBUTTONDOWN, 0, 5 | (5 << 16));
                     platform::PostMessage(m_window, platform::WM_LBUTTONUP, 0, 5 | (5 << 16));
                   }))
      << "the focus is on " << platform::GetFocus() << ", the page's host is " << pageHost;
}

}  // namespace
}  // namespace orvyn::launcher::testing
