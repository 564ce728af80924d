#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ui/tests/test_windows.h"
#include "platform/ui/window.h"

namespace orvyn::platform {
namespace {

// Other processes reach a window by its handle alone, so handles of different processes differ.
TEST(WindowHandle, CarriesTheProcessId) {
  const WindowHandle window = testing::MakeDefaultWindow();
  ASSERT_NE(window, NULL_WINDOW);
  EXPECT_EQ(window >> 10, static_cast<uint32_t>(::getpid()) & 0x3FFFFF);
  DestroyWindow(window);
}

}  // namespace
}  // namespace orvyn::platform
