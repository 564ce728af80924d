// The thread's loop offers each key press to its caller before the key goes to its window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/tests/test_windows.h"

namespace orvyn::platform {
namespace {

using testing::MakeWindow;

// Posted behind the key presses, so the loop ends only after they have been handled.
constexpr uint32_t WM_TEST_END = WM_USER + 9;

TEST(MessageLoop, KeyPressesAreOfferedFirstAndThoseTakenGoNoFurther) {
  std::vector<WParam> delivered;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam wp, LParam) {
    if (m == WM_KEYDOWN)
      delivered.push_back(wp);
    if (m == WM_TEST_END)
      PostQuitMessage(5);
    return LResult{0};
  });
  ASSERT_NE(window, NULL_WINDOW);
  struct Key {
    WParam key;
    bool taken;
  };
  // Taken and passed keys alternate, so the result shows the order of delivery as well as the
  // choice.
  const Key keys[] = {{0x09, true}, {0x41, false}, {0x2E, true}, {0x43, false}};
  for (const Key& k : keys)
    PostMessage(window, WM_KEYDOWN, k.key, 0x00010001);
  PostMessage(window, WM_TEST_END, 0, 0);

  std::vector<KeyDownMessage> offered;
  // The callback answers true to keep a press from the window and false to let it through. The
  // loop returns the code given to PostQuitMessage, here 5.
  EXPECT_EQ(RunMessageLoop([&](const KeyDownMessage& key) {
              offered.push_back(key);
              for (const Key& k : keys) {
                if (k.key == key.wParam)
                  return k.taken;
              }
              return false;
            }),
            5);
  // Taken presses count too: the callback sees all four, with their window and both parameters
  // unchanged.
  ASSERT_EQ(offered.size(), 4u);
  for (size_t i = 0; i < offered.size(); ++i) {
    EXPECT_EQ(offered[i].window, window);
    EXPECT_EQ(offered[i].wParam, keys[i].key);
    EXPECT_EQ(offered[i].lParam, 0x00010001);
  }
  // Only the two presses answered with false reach the window, in the order they were posted.
  EXPECT_EQ(delivered, (std::vector<WParam>{0x41, 0x43}));
  DestroyWindow(window);
}

TEST(MessageLoop, WithoutAnOfferEveryKeyPressIsDelivered) {
  std::vector<WParam> delivered;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam wp, LParam) {
    if (m == WM_KEYDOWN)
      delivered.push_back(wp);
    if (m == WM_TEST_END)
      PostQuitMessage(0);
    return LResult{0};
  });
  PostMessage(window, WM_KEYDOWN, 0x09, 0);
  PostMessage(window, WM_TEST_END, 0, 0);
  // With no callback, even 0x09, which the test above takes, goes to the window.
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(delivered, (std::vector<WParam>{0x09}));
  DestroyWindow(window);
}

}  // namespace
}  // namespace orvyn::platform
