/*
 * Opens GTK windows on an X11 display and checks what they show and how they close. GTK maps,
 * paints and closes only while its loop runs, so the tests pump messages until a counter shows
 * that the paint or the close has arrived. The shape test then reads pixels back from the screen
 * and compares them with a table of expected colours. The last test looks at widgets instead: a
 * widget placed in a child window must follow that window's size and visibility.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/back_buffer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_region.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/send_message.h"
#include "platform/ui/tests/display_windows.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/window.h"
#include "testsupport/wait_until.h"

// Xlib's macros (None, Bool) would clash with the test framework's names above.
#include <gdk/gdkx.h>

namespace orvyn::platform {
namespace {

constexpr int kLeft = testing::kSkinLeft;
constexpr int kTop = testing::kSkinTop;

// Serves the loop for a while, so the window system has mapped and painted what it was given.
void PumpFor(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    // Sleeps only when the queue was empty, so a burst of work is served without pauses.
    if (!PumpPendingMessages()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

struct Rgb {
  int r, g, b;
};

Rgb ScreenPixel(GdkPixbuf* shot, int x, int y) {
  // Rows may be padded, so the step from one row to the next is the rowstride, not width times
  // channels.
  const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                    x * gdk_pixbuf_get_n_channels(shot);
  return {p[0], p[1], p[2]};
}

// Other tests' windows share the screen, and one that opens over this window hides what it shows.
// While the server is grabbed no other client can map or raise a window, so the window is raised,
// painted anew and read back before anything can come in front of it. Null when no paint came.
GdkPixbuf* ShotOfTheWindowOnTop(WindowHandle window, const int& paints, int width, int height) {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(GetGtkWindow(window)));
  GdkDisplay* display = gdk_window_get_display(own);
  gdk_x11_display_grab(display);
  gdk_window_raise(own);
  // The parameter refers to the live counter, so a copy taken before the window is invalidated is
  // needed to recognise a new paint.
  const int before = paints;
  InvalidateRect(window, nullptr);
  const bool painted = testsupport::WaitUntil([&] {
    PumpPendingMessages();
    return paints > before;
  });
  // Waits until the server has handled the drawing requests, so the paint is on the screen before
  // it is read.
  gdk_display_sync(display);
  // The picture starts at the screen's origin, which is why the caller adds kLeft and kTop to
  // places inside the window.
  GdkPixbuf* shot =
      painted ? gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, width, height)
              : nullptr;
  // Reached when no paint came as well: a grab left in place would hold up every other client of
  // the display.
  gdk_x11_display_ungrab(display);
  return shot;
}

using testing::NativeWindowTest;

TEST_F(NativeWindowTest, AShapedWindowAppearsWithItsSkinsShape) {
  const std::optional<testing::SkinWindow> made = testing::MakeSkinWindow();
  ASSERT_TRUE(made);
  const WindowHandle window = made->window;
  const WindowHandle progress = made->progress;
  const int& paints = testing::TheSkinWindow().paints;

  EXPECT_NE(GetGtkWindow(window), nullptr);
  // The child has a widget but no GtkWindow of its own; the handle can be found again from either
  // one's widget.
  EXPECT_EQ(GetGtkWindow(progress), nullptr);
  EXPECT_EQ(WindowFromGtkWidget(GTK_WIDGET(GetGtkWindow(window))), window);
  EXPECT_EQ(WindowFromGtkWidget(GetGtkWidget(progress)), progress);

  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    PumpPendingMessages();
    return paints > 0;
  }));

  GdkPixbuf* shot = ShotOfTheWindowOnTop(window, paints, kLeft + 200, kTop + 140);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(testing::TheSkinWindow().buffer.Builds(), 1);  // repaints reuse the surface
  // With the variable set, the picture is also saved in that folder for viewing. The result of
  // saving is not checked and does not affect the test.
  if (const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR")) {
    gdk_pixbuf_save(shot, (std::string(folder) + "/shaped_window.png").c_str(), "png", nullptr,
                    nullptr);
  }
  for (const testing::ShownPixel& pixel : testing::kSkinWindowPixels) {
    const Rgb seen = ScreenPixel(shot, kLeft + pixel.x, kTop + pixel.y);
    // An entry whose shown is false passes only if the screen does not have that colour there.
    EXPECT_EQ(testing::NearColour(RGB(seen.r, seen.g, seen.b), pixel.colour), pixel.shown)
        << pixel.what;
  }
  g_object_unref(shot);

  DestroyWindow(window);
  // Destroying a window takes its children with it.
  EXPECT_FALSE(IsWindow(progress));
}

TEST_F(NativeWindowTest, TheWindowManagersCloseBecomesWmCloseUnlessDisabled) {
  const int& closes = testing::CaptionWindowCloses();
  const WindowHandle window = testing::MakeCaptionWindow();
  ASSERT_NE(window, NULL_WINDOW);
  Rect client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client, (Rect{0, 0, 640, 148}));

  ASSERT_TRUE(SetCloseEnabled(window, false));
  gtk_window_close(GetGtkWindow(window));
  // A close that is ignored gives nothing to wait for, so the loop is served for a fixed time in
  // which a wrong close would show.
  PumpFor(100);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(IsWindow(window));

  ASSERT_TRUE(SetCloseEnabled(window, true));
  gtk_window_close(GetGtkWindow(window));
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    PumpPendingMessages();
    return closes > 0;
  }));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(IsWindow(window));  // the default procedure destroyed it
}

TEST_F(NativeWindowTest, AChildWindowCanHostAWidgetThatDrawsItself) {
  ASSERT_TRUE(RegisterWindowClass({"TestHostTop", DefWindowProc, RGB(0, 0, 0)}));
  ASSERT_TRUE(RegisterWindowClass({"TestHostChild", DefWindowProc}));
  WindowCreation top;
  top.className = "TestHostTop";
  top.style = WS_POPUP;
  top.width = 200;
  top.height = 120;
  const WindowHandle window = CreateWindow(top);
  ASSERT_NE(window, NULL_WINDOW);
  WindowCreation child;
  child.className = "TestHostChild";
  child.style = WS_CHILD | WS_VISIBLE;
  child.x = 0;
  child.y = 20;
  child.width = 200;
  child.height = 100;
  child.parent = window;
  const WindowHandle host = CreateWindow(child);
  ASSERT_NE(host, NULL_WINDOW);

  GtkWidget* label = gtk_label_new("hosted");
  EXPECT_FALSE(HostWidget(window, label));  // a top-level window has no place for it
  ASSERT_TRUE(HostWidget(host, label));
  EXPECT_EQ(GetGtkWidget(host), label);
  EXPECT_EQ(WindowFromGtkWidget(label), host);
  EXPECT_TRUE(gtk_widget_get_visible(label));
  int width = 0;
  int height = 0;
  // The widget's size request carries the host's size: 200 by 100 from its creation, then a width
  // of 150 after MoveWindow.
  gtk_widget_get_size_request(label, &width, &height);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  // The widget has no visibility of its own to manage: hiding the host hides it.
  ShowWindow(host, SW_HIDE);
  EXPECT_FALSE(gtk_widget_get_visible(label));
  ASSERT_TRUE(MoveWindow(host, 10, 30, 150, 60));
  gtk_widget_get_size_request(label, &width, &height);
  EXPECT_EQ(width, 150);

  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(host));
}

}  // namespace
}  // namespace orvyn::platform
