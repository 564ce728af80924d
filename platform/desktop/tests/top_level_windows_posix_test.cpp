/*
 * Checks EnumTopLevelWindows() against windows made on a live X display. The fixture makes them
 * over its own connection while the function under test opens another, so both fixture tests call
 * XSync before they enumerate. Entries are looked up by title, since other programs' windows may
 * be listed too. The last test needs no display and so stands outside the fixture.
 */
#include "platform/desktop/top_level_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Xlib's macros (None, Bool) would clash with the test framework's names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvyn::platform {
namespace {

class XWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
      GTEST_SKIP() << "no X display";
  }
  // Runs after a skipped SetUp as well, when there is no connection. Closing the connection also
  // destroys the windows made over it, so the tests destroy none themselves.
  void TearDown() override {
    if (m_display)
      XCloseDisplay(m_display);
  }

  Window Make(const char* title, const char* className, bool map) {
    Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 50, 50, 0, 0, 0);
    XStoreName(m_display, window, title);
    // XClassHint takes non-const pointers, hence the copy; it serves as both instance and class
    // name.
    std::string name = className;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(m_display, window, &hint);
    if (map)
      XMapWindow(m_display, window);
    return window;
  }

  // Null when no window has the title; otherwise the pointer goes into `windows`, which must
  // outlive it.
  const TopLevelWindow* Find(const std::vector<TopLevelWindow>& windows, const std::string& title) {
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const TopLevelWindow& w) { return w.title == title; });
    return it == windows.end() ? nullptr : &*it;
  }

  Display* m_display = nullptr;
};

TEST_F(XWindows, ListsTitlesClassesVisibilityAndOwners) {
  Window shown = Make("Shown window", "ExampleApp", true);
  Make("Hidden window", "ExampleApp", false);
  Window dialog = Make("Owned dialog", "ExampleApp", false);
  // Set before mapping, so a window manager can see the owner when the dialog appears.
  XSetTransientForHint(m_display, dialog, shown);
  XMapWindow(m_display, dialog);
  Window panel = Make("Panel", "PanelApp", true);
  Atom dock = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  // For format 32 Xlib reads an array of longs, and an Atom is an unsigned long, so the address of
  // `dock` fits.
  XChangeProperty(m_display, panel, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                  32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
  // Waits until the server has handled the requests above; without it the other connection could
  // miss them.
  XSync(m_display, False);

  auto windows = EnumTopLevelWindows();
  const TopLevelWindow* found = Find(windows, "Shown window");
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->visible);
  EXPECT_FALSE(found->hasOwner);
  EXPECT_EQ(found->className, "ExampleApp");
  found = Find(windows, "Hidden window");
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(found->visible);
  found = Find(windows, "Owned dialog");
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->hasOwner);
  found = Find(windows, "Panel");
  ASSERT_NE(found, nullptr);
  // The dock type takes precedence over the class PanelApp that Make stored.
  EXPECT_EQ(found->className, TASKBAR_WINDOW_CLASS);
}

TEST_F(XWindows, TitlesAreUtf8WhateverTheirPropertysEncoding) {
  // WM_NAME of type STRING is Latin-1.
  Make("caf\xE9 cr\xE8me", "ExampleApp", true);
  // _NET_WM_NAME is UTF-8 and wins over WM_NAME.
  Window both = Make("ignored", "ExampleApp", true);
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9";
  XChangeProperty(m_display, both, XInternAtom(m_display, "_NET_WM_NAME", False),
                  XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  // WM_NAME of type UTF8_STRING, as some toolkits set it.
  Window legacyUtf8 = Make("", "ExampleApp", true);
  // Split because a hex escape swallows the hex digits after it: the b and e of "ber" would join
  // \xBC.
  const std::string other =
      "\xC3\xBC"
      "ber";
  XChangeProperty(m_display, legacyUtf8, XA_WM_NAME, XInternAtom(m_display, "UTF8_STRING", False),
                  8, PropModeReplace, reinterpret_cast<const unsigned char*>(other.data()),
                  static_cast<int>(other.size()));
  XSync(m_display, False);

  auto windows = EnumTopLevelWindows();
  // Each accented Latin-1 byte becomes two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  EXPECT_NE(Find(windows, "caf\xC3\xA9 cr\xC3\xA8me"), nullptr);
  EXPECT_NE(Find(windows, utf8), nullptr);
  EXPECT_NE(Find(windows, other), nullptr);
  EXPECT_EQ(Find(windows, "ignored"), nullptr);
}

TEST(TopLevelWindows, NoDisplayNoWindows) {
  const char* saved = std::getenv("DISPLAY");
  // Copied now, because setenv may invalidate the pointer getenv returned.
  std::string previous = saved ? saved : "";
  ::setenv("DISPLAY", ":none-such", 1);
  EXPECT_TRUE(EnumTopLevelWindows().empty());
  if (saved)
    ::setenv("DISPLAY", previous.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

}  // namespace
}  // namespace orvyn::platform
