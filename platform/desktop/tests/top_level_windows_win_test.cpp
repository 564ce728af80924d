/*
 * Checks EnumTopLevelWindows() against real windows of this process, looked up by title among
 * whatever else the desktop holds. The fixture registers a window class, makes windows on request
 * and keeps their handles for TearDown to destroy. The tests then compare the listed class, flags,
 * UTF-8 titles and stacking order with what they set up.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/desktop/top_level_windows.h"

namespace orvyn::platform {
namespace {

constexpr wchar_t kClass[] = L"OrvynDesktopTestWindow";

// Native top-level windows of a class of the test's own, destroyed at the end.
class NativeWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    ::RegisterClassW(&windowClass);
  }
  // Going backwards destroys an owned window before the owner made ahead of it, while its handle
  // is still valid.
  void TearDown() override {
    // Owned windows go with their owners; the rest one by one.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
      ::DestroyWindow(*it);
  }

  HWND Make(const wchar_t* title, bool visible, HWND owner = nullptr) {
    // Without WS_CHILD the parent argument names an owner, so the window stays top-level.
    HWND window = ::CreateWindowExW(0, kClass, title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, owner,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    // Shown without activation, so the test does not take the keyboard focus.
    if (visible)
      ::ShowWindow(window, SW_SHOWNOACTIVATE);
    m_made.push_back(window);
    return window;
  }

  static const TopLevelWindow* Find(const std::vector<TopLevelWindow>& windows,
                                    const std::string& title) {
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const TopLevelWindow& w) { return w.title == title; });
    return it == windows.end() ? nullptr : &*it;
  }

  std::vector<HWND> m_made;
};

TEST_F(NativeWindows, ListsTitlesClassesVisibilityStateAndOwners) {
  HWND shown = Make(L"Shown window", true);
  Make(L"Hidden window", false);
  Make(L"Owned dialog", true, shown);
  ::EnableWindow(Make(L"Disabled window", true), FALSE);

  struct Expected {
    const char* title;
    bool visible;
    bool enabled;
    bool hasOwner;
  };
  // Each later row differs from the first in just one flag, so a failure points at the field that
  // is wrong.
  const Expected cases[] = {{"Shown window", true, true, false},
                            {"Hidden window", false, true, false},
                            {"Owned dialog", true, true, true},
                            {"Disabled window", true, false, false}};
  const std::vector<TopLevelWindow> windows = EnumTopLevelWindows();
  for (const Expected& c : cases) {
    const TopLevelWindow* found = Find(windows, c.title);
    ASSERT_NE(found, nullptr) << c.title;
    EXPECT_EQ(found->className, "OrvynDesktopTestWindow") << c.title;
    EXPECT_EQ(found->visible, c.visible) << c.title;
    EXPECT_EQ(found->enabled, c.enabled) << c.title;
    EXPECT_EQ(found->hasOwner, c.hasOwner) << c.title;
  }
}

TEST_F(NativeWindows, TitlesAreUtf8AndTheTopWindowComesFirst) {
  Make(L"\u65e5\u672c caf\u00e9", true);
  // Raised explicitly below, so the expected order does not rest on creation order.
  HWND top = Make(L"on top", true);
  ::SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  const std::vector<TopLevelWindow> windows = EnumTopLevelWindows();
  // The UTF-8 of the wide title above: U+65E5 is E6 97 A5 and U+00E9 is C3 A9.
  const TopLevelWindow* japanese = Find(windows, "\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9");
  const TopLevelWindow* onTop = Find(windows, "on top");
  ASSERT_NE(japanese, nullptr);
  ASSERT_NE(onTop, nullptr);
  // Both pointers go into the same vector, so the lower address is the earlier entry, the window
  // nearer the top.
  EXPECT_LT(onTop, japanese);
}

}  // namespace
}  // namespace orvyn::platform
