/*
 * Checks windows made through the platform layer against what the Win32 system itself reports. The
 * shape test copies the screen into an image and compares pixels with a table of expected colours.
 * The close test sends the system's own close command to the native handle, and the class test
 * reads the registered class back through a window of it. Painting needs the loop to run, so the
 * shape test pumps messages until the result is on the screen.
 */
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
#include "platform/ui/tests/display_windows.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/window.h"
#include "testsupport/program_window_class_win.h"
#include "testsupport/wait_until.h"

namespace orvyn::platform {
namespace {

constexpr int kLeft = testing::kSkinLeft;
constexpr int kTop = testing::kSkinTop;

// What the screen shows, read back as a picture.
std::optional<Image> ScreenShot(int width, int height) {
  std::optional<Image> shot = Image::Blank(width, height);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // With the image's bitmap selected, BitBlt writes straight into the image. The old bitmap goes
  // back afterwards, so the image's own is no longer tied to the context.
  HGDIOBJ previous = ::SelectObject(memory, shot->Surface());
  const bool copied = ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != FALSE;
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  // A failed copy gives nullopt, which lets a caller that polls simply try again.
  return copied ? std::move(shot) : std::nullopt;
}

bool Near(uint32_t pixel, ColorRef colour) {
  // A pixel has red in bits 16 to 23 and blue in the low byte, the reverse of a ColorRef, so it is
  // rebuilt through RGB: 0xFF0000 becomes RGB(255, 0, 0).
  return testing::NearColour(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF), colour);
}

using testing::NativeWindowTest;

TEST_F(NativeWindowTest, AShapedWindowAppearsWithItsSkinsShape) {
  const std::optional<testing::SkinWindow> made = testing::MakeSkinWindow();
  ASSERT_TRUE(made);
  const WindowHandle window = made->window;
  const WindowHandle progress = made->progress;
  EXPECT_EQ(GetParent(progress), window);
  // A reference to the live counter, so the wait below sees each paint as it is counted.
  const int& paints = testing::TheSkinWindow().paints;

  // ShowWindow answers whether the window was visible before, hence false on the first showing.
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(window));
  ::SetWindowPos(ToNativeWindow(window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_TRUE(UpdateWindow(window));
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    PumpPendingMessages();
    return paints > 0;
  }));
  // The window system shows what was painted once it has taken it.
  std::optional<Image> shot;
  // Takes a new shot each time until the point (20, 40) of the window has the body colour. The
  // last shot taken is the one checked below.
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    PumpPendingMessages();
    shot = ScreenShot(kLeft + 200, kTop + 140);
    return shot && Near(shot->Pixel(kLeft + 20, kTop + 40), testing::kSkinBody);
  }));
  ASSERT_TRUE(shot);
  EXPECT_EQ(testing::TheSkinWindow().buffer.Builds(), 1);  // repaints reuse the surface
  for (const testing::ShownPixel& pixel : testing::kSkinWindowPixels) {
    // An entry whose shown is false passes only if the screen does not have that colour there.
    EXPECT_EQ(Near(shot->Pixel(kLeft + pixel.x, kTop + pixel.y), pixel.colour), pixel.shown)
        << pixel.what;
  }

  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(progress));
}

TEST_F(NativeWindowTest, TheSystemsCloseBecomesWmCloseUnlessDisabled) {
  const int& closes = testing::CaptionWindowCloses();
  const WindowHandle window = testing::MakeCaptionWindow();
  ASSERT_NE(window, NULL_WINDOW);
  Rect client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client, (Rect{0, 0, 640, 148}));

  ASSERT_TRUE(SetCloseEnabled(window, false));
  ::SendMessageW(ToNativeWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  // SendMessageW returns after the command has been handled, so the counter can be read at once,
  // without pumping.
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(IsWindow(window));

  ASSERT_TRUE(SetCloseEnabled(window, true));
  ::SendMessageW(ToNativeWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(IsWindow(window));  // the default procedure destroyed it
}

// A class's styles (as the system's own values), its icon (the program's resource, loaded at the
// system's large and at its small size) and the stock brush of a white or black background reach
// the system's class.
TEST_F(NativeWindowTest, AClassCarriesItsStylesTheProgramsIconAndItsBrush) {
  const struct {
    const char* name;
    uint32_t style;
    UINT nativeStyle;
    int icon;
    ColorRef background;
    int stockBrush;  // -1: none
  } cases[] = {
      {"ORVYNClassWithIcon", CLASS_STYLE_REDRAW_WHOLE, CS_HREDRAW | CS_VREDRAW, 186, RGB(0, 0, 0),
       BLACK_BRUSH},
      {"ORVYNWhiteClass", 0, 0, 0, RGB(255, 255, 255), WHITE_BRUSH},
      {"ORVYNGreenClass", 0, 0, 0, RGB(0, 128, 0), -1},
      {"ORVYNPlainClass", 0, 0, 0, NO_BACKGROUND, -1},
  };
  // The system's class data is read through a window, so each case registers its class, makes one
  // window of it and removes both again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowClass windowClass;
    windowClass.name = c.name;
    windowClass.procedure = DefWindowProc;
    windowClass.style = c.style;
    windowClass.icon = c.icon;
    windowClass.background = c.background;
    ASSERT_TRUE(RegisterWindowClass(windowClass));
    WindowCreation creation;
    creation.className = c.name;
    creation.style = WS_CAPTION;
    creation.width = 100;
    creation.height = 50;
    const WindowHandle window = CreateWindow(creation);
    ASSERT_NE(window, NULL_WINDOW);
    const HWND native = ToNativeWindow(window);
    // Compared as a whole, so a style bit that was not asked for fails the test too.
    EXPECT_EQ(::GetClassLongPtrW(native, GCL_STYLE), c.nativeStyle);
    const auto largeIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(native, GCLP_HICON));
    const auto smallIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(native, GCLP_HICONSM));
    // An icon number of 0 means no icon, and then neither size may be set.
    if (c.icon != 0) {
      EXPECT_TRUE(
          testsupport::IsTheProgramsIconAtTheSystemsSize(largeIcon, c.icon, SM_CXICON, SM_CYICON));
      EXPECT_TRUE(testsupport::IsTheProgramsIconAtTheSystemsSize(smallIcon, c.icon, SM_CXSMICON,
                                                                 SM_CYSMICON));
    } else {
      EXPECT_EQ(largeIcon, nullptr);
      EXPECT_EQ(smallIcon, nullptr);
    }
    // Stock brushes are shared objects, so asking for one again gives the same handle that the
    // class should hold. Green has no stock brush here and expects 0, as does a class without a
    // background.
    EXPECT_EQ(::GetClassLongPtrW(native, GCLP_HBRBACKGROUND),
              c.stockBrush < 0 ? 0u : reinterpret_cast<ULONG_PTR>(::GetStockObject(c.stockBrush)));
    // The window goes first, because the system does not unregister a class that still has
    // windows.
    DestroyWindow(window);
    UnregisterWindowClass(c.name);
  }
}

}  // namespace
}  // namespace orvyn::platform
