#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/ui/back_buffer.h"
#include "platform/ui/hwnd.h"
#include "platform/ui/image.h"
#include "platform/ui/image_region.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/send_message.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/window.h"
#include "testsupport/wait_until.h"

namespace orvyn::platform {
namespace {

constexpr int kLeft = 100;
constexpr int kTop = 100;

// What the screen shows, read back as a picture.
std::optional<Image> ScreenShot(int width, int height) {
  std::optional<Image> shot = Image::Blank(width, height);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ previous = ::SelectObject(memory, shot->Surface());
  const bool copied = ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != FALSE;
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return copied ? std::move(shot) : std::nullopt;
}

bool Near(uint32_t pixel, ColorRef colour) {
  const auto within = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) < 12; };
  return within((pixel >> 16) & 0xFF, colour & 0xFF) &&
         within((pixel >> 8) & 0xFF, (colour >> 8) & 0xFF) &&
         within(pixel & 0xFF, (colour >> 16) & 0xFF);
}

class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InitializeUi()) {
      GTEST_SKIP() << "no display";
    }
  }
};

// The launcher's kind of window: borderless, shaped by its skin, painted from a back buffer,
// with a label and a progress bar over it.
TEST_F(NativeWindowTest, AShapedWindowAppearsWithItsSkinsShape) {
  static std::optional<Image> skin = Image::FromResource("PNG", 141);
  ASSERT_TRUE(skin);
  static BackBuffer buffer;
  static int paints = 0;
  ASSERT_TRUE(RegisterWindowClass({"TestSkinWindow",
                                   [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
                                     if (m != WM_PAINT) {
                                       return DefWindowProc(w, m, wp, lp);
                                     }
                                     PaintScope paint(w);
                                     PaintContext back = buffer.Prepare(
                                         skin->Width(), skin->Height(), RGB(255, 255, 255));
                                     DrawImage(back, *skin, 0, 0);
                                     TextStyle label;
                                     label.colour = RGB(255, 255, 255);
                                     label.backgroundMode = TRANSPARENT;
                                     TextOut(back, 30, 8, u"Launcher Ver. 1.0", label);
                                     buffer.Present(paint.context());
                                     ++paints;
                                     return 0;
                                   },
                                   NO_BACKGROUND}));
  ASSERT_TRUE(InitCommonControls());
  WindowCreation creation;
  creation.className = "TestSkinWindow";
  creation.title = "Skin";
  creation.style = WS_POPUP;
  creation.x = kLeft;
  creation.y = kTop;
  creation.width = skin->Width();
  creation.height = skin->Height();
  const WindowHandle window = CreateWindow(creation);
  ASSERT_NE(window, NULL_WINDOW);
  ASSERT_TRUE(SetWindowRegion(window, RegionFromAlpha(*skin)));

  WindowCreation bar;
  bar.className = PROGRESS_CLASS;
  bar.style = WS_CHILD | WS_VISIBLE | PBS_SMOOTH;
  bar.x = 10;
  bar.y = 86;
  bar.width = 140;
  bar.height = 10;
  bar.parent = window;
  const WindowHandle progress = CreateWindow(bar);
  ASSERT_NE(progress, NULL_WINDOW);
  EXPECT_EQ(GetParent(progress), window);
  EXPECT_EQ(SendMessage(progress, PBM_SETPOS, 50, 0), 0);
  EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 50);

  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(window));
  ::SetWindowPos(ToNativeWindow(window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_TRUE(UpdateWindow(window));
  EXPECT_TRUE(testsupport::WaitUntil([] {
    PumpPendingMessages();
    return paints > 0;
  }));
  // The window system shows what was painted once it has taken it.
  std::optional<Image> shot;
  const ColorRef body = RGB(204, 25, 25);
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    PumpPendingMessages();
    shot = ScreenShot(kLeft + 200, kTop + 140);
    return shot && Near(shot->Pixel(kLeft + 20, kTop + 40), body);
  }));
  ASSERT_TRUE(shot);
  EXPECT_EQ(buffer.Builds(), 1);  // repaints reuse the surface
  const ColorRef title = RGB(25, 25, 127);
  EXPECT_TRUE(Near(shot->Pixel(kLeft + 3, kTop + 0), title));
  EXPECT_TRUE(Near(shot->Pixel(kLeft + 156, kTop + 0), title));
  // Cut away by the shape: the desktop shows there.
  EXPECT_FALSE(Near(shot->Pixel(kLeft + 0, kTop + 0), title));
  EXPECT_FALSE(Near(shot->Pixel(kLeft + 159, kTop + 1), title));
  EXPECT_FALSE(Near(shot->Pixel(kLeft + 80, kTop + 65), body));
  // The bar's filled half and its empty half.
  EXPECT_TRUE(Near(shot->Pixel(kLeft + 30, kTop + 91), RGB(6, 176, 37)));
  EXPECT_TRUE(Near(shot->Pixel(kLeft + 130, kTop + 91), RGB(230, 230, 230)));

  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(progress));
}

TEST_F(NativeWindowTest, TheSystemsCloseBecomesWmCloseUnlessDisabled) {
  static int closes = 0;
  ASSERT_TRUE(RegisterWindowClass(
      {"TestCaptionWindow", [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
         closes += m == WM_CLOSE;
         return DefWindowProc(w, m, wp, lp);
       }}));
  WindowCreation creation;
  creation.className = "TestCaptionWindow";
  creation.title = "Updater";
  creation.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
  creation.width = 640;
  creation.height = 148;
  const WindowHandle window = CreateWindow(creation);
  ASSERT_NE(window, NULL_WINDOW);
  Rect client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client, (Rect{0, 0, 640, 148}));

  ASSERT_TRUE(SetCloseEnabled(window, false));
  ::SendMessageW(ToNativeWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(IsWindow(window));

  ASSERT_TRUE(SetCloseEnabled(window, true));
  ::SendMessageW(ToNativeWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(IsWindow(window));  // the default procedure destroyed it
}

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
