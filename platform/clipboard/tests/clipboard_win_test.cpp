/*
 * Checks that copying and reading both fail while another window has the clipboard open, and that
 * the earlier text survives. A helper thread opens the clipboard and reports the result through
 * one promise; the helper's destructor fulfils the other, and the thread closes the clipboard and
 * ends before the test reads again.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/tests/clipboard_screen.h"

namespace orvyn::platform {

bool ClipboardScreenAvailable() {
  return true;
}

void LeaveClipboardEmpty() {
  ASSERT_TRUE(SetClipboardText(std::string_view("")));
}

namespace {

// The clipboard open for a window of a thread of its own until the object goes, as another
// program holds it.
class ClipboardHeldElsewhere {
 public:
  ClipboardHeldElsewhere() {
    m_holder = std::thread([this] {
      HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
      m_opened.set_value(window != nullptr && ::OpenClipboard(window) != FALSE);
      // DestroyWindow works only on the thread that made the window, so the thread waits here and
      // cleans up itself.
      m_release.get_future().wait();
      ::CloseClipboard();
      ::DestroyWindow(window);
    });
  }
  ~ClipboardHeldElsewhere() {
    m_release.set_value();
    m_holder.join();
  }
  // Call once: a promise gives out its future a single time.
  bool Opened() { return m_opened.get_future().get(); }

 private:
  std::promise<bool> m_opened;
  std::promise<void> m_release;
  std::thread m_holder;
};

TEST(Clipboard, WhileAnotherHoldsItOpenNothingIsCopied) {
  ASSERT_TRUE(SetClipboardText(std::string_view("before")));
  {
    ClipboardHeldElsewhere held;
    ASSERT_TRUE(held.Opened());
    EXPECT_FALSE(SetClipboardText(std::string_view("after")));
    EXPECT_FALSE(GetClipboardText());
  }
  EXPECT_EQ(GetClipboardText(), "before");
  LeaveClipboardEmpty();
}

}  // namespace
}  // namespace orvyn::platform
