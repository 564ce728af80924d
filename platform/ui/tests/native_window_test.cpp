#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/tests/display_windows.h"
#include "platform/ui/tests/test_windows.h"
#include "platform/ui/window.h"
#include "testsupport/wait_until.h"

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

// A window and its child, each counting its paints.
struct PaintCounts {
  int window = 0;
  int child = 0;
};

TEST_F(NativeWindowTest, UpdateWindowPaintsOnlyWhatIsInvalid) {
  static PaintCounts counts;
  counts = {};
  const auto counting = [](int PaintCounts::*count) {
    return [count](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m != WM_PAINT)
        return DefWindowProc(w, m, wp, lp);
      ++(counts.*count);
      return 0;
    };
  };
  ASSERT_TRUE(RegisterWindowClass({"TestCountedParent", counting(&PaintCounts::window)}));
  ASSERT_TRUE(RegisterWindowClass({"TestCountedChild", counting(&PaintCounts::child)}));
  WindowCreation creation;
  creation.className = "TestCountedParent";
  creation.style = WS_POPUP;
  // In the screen's corner, away from where the other display tests put their windows: a window
  // that opens over it would have parts of it painted anew.
  creation.x = GetScreenWidth() - 140;
  creation.y = GetScreenHeight() - 100;
  creation.width = 120;
  creation.height = 80;
  const WindowHandle window = CreateWindow(creation);
  ASSERT_NE(window, NULL_WINDOW);
  WindowCreation inner;
  inner.className = "TestCountedChild";
  inner.style = WS_CHILD | WS_VISIBLE;
  inner.x = 10;
  inner.y = 10;
  inner.width = 50;
  inner.height = 30;
  inner.parent = window;
  ASSERT_NE(CreateWindow(inner), NULL_WINDOW);
  ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(testsupport::WaitUntil([] {
    PumpPendingMessages();
    return counts.window > 0 && counts.child > 0;
  }));
  // Whatever the first showing brought (a frame or two more, on a busy machine) is painted before
  // the counts are taken: they stay still for a stretch.
  PaintCounts settled{-1, -1};
  testsupport::WaitUntil(
      [&] {
        PumpPendingMessages();
        const bool still = counts.window == settled.window && counts.child == settled.child;
        settled = counts;
        return still;
      },
      std::chrono::milliseconds(5000), std::chrono::milliseconds(200));

  // Nothing is invalid: the timer of a window that updates itself 30 times a second paints
  // nothing while it stands idle. A window of another program that passes over it may have a
  // part painted anew, a few times at most; forced repaints would be one a tick.
  const PaintCounts before = counts;
  constexpr int kTicks = 30;
  for (int tick = 0; tick < kTicks; ++tick) {
    EXPECT_TRUE(UpdateWindow(window));
    PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PumpPendingMessages();
  }
  EXPECT_LE(counts.window - before.window, 3);
  EXPECT_LE(counts.child - before.child, 3);

  // What was invalidated is painted.
  ASSERT_TRUE(InvalidateRect(window, nullptr));
  EXPECT_TRUE(UpdateWindow(window));
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    PumpPendingMessages();
    return counts.window > before.window;
  }));
  DestroyWindow(window);
}

// A window of the class at the place (left, top, right, bottom), inside the parent when one is
// given.
WindowCreation Placed(const char* className, uint32_t style, Rect place,
                      WindowHandle parent = NULL_WINDOW) {
  WindowCreation creation;
  creation.className = className;
  creation.style = style;
  creation.x = place.left;
  creation.y = place.top;
  creation.width = place.Width();
  creation.height = place.Height();
  creation.parent = parent;
  return creation;
}

// The keyboard focus goes to a child inside its window, and back to the window itself.
TEST_F(NativeWindowTest, TheFocusMovesToAChildAndBackToItsWindow) {
  ASSERT_TRUE(RegisterWindowClass({"TestFocusWindow", DefWindowProc}));
  const WindowHandle window = CreateWindow(Placed(
      "TestFocusWindow", WS_POPUP, {20, GetScreenHeight() - 100, 140, GetScreenHeight() - 20}));
  ASSERT_NE(window, NULL_WINDOW);
  const WindowHandle child =
      CreateWindow(Placed("TestFocusWindow", WS_CHILD | WS_VISIBLE, {10, 10, 60, 40}, window));
  ASSERT_NE(child, NULL_WINDOW);
  ShowWindow(window, SW_SHOW);
  // Given again until it is seen there: another window of the display may take it meanwhile.
  const auto focusReaches = [](WindowHandle wanted) {
    return testsupport::WaitUntil(
        [&] {
          EXPECT_TRUE(SetFocus(wanted));
          PumpPendingMessages();
          return GetFocus() == wanted;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(20));
  };
  EXPECT_TRUE(focusReaches(child));
  EXPECT_TRUE(focusReaches(window)) << GetFocus();
  DestroyWindow(window);
  EXPECT_FALSE(SetFocus(window));
  UnregisterWindowClass("TestFocusWindow");
}

}  // namespace
}  // namespace orvyn::platform
