/*
 * Checks that a thread waiting on a file descriptor still answers the messages other threads send
 * to its windows.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>

#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/tests/test_windows.h"

namespace orvyn::platform {
namespace {

using testing::MakeWindow;

constexpr uint32_t WM_FD_TEST = WM_USER + 1;

TEST(WaitForFdServingSentMessages, ReturnsOnReadinessOrTimeoutAndServesSendsMeanwhile) {
  const int fd = ::eventfd(0, EFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The counter starts at 0, so the descriptor is not readable and this wait ends by its timeout.
  EXPECT_FALSE(WaitForFdServingSentMessages(fd, POLLIN, 10));

  int served = 0;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam, LParam) {
    served += m == WM_FD_TEST;
    return LResult{0};
  });
  std::thread worker([&] {
    SendMessage(window, WM_FD_TEST, 0, 0);  // answered only if the wait serves it
    // An eventfd takes writes of eight bytes; adding 1 makes it readable and ends the main
    // thread's wait.
    const uint64_t one = 1;
    ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  });
  EXPECT_TRUE(WaitForFdServingSentMessages(fd, POLLIN, kWaitForever));
  worker.join();
  EXPECT_EQ(served, 1);
  ::close(fd);
  DestroyWindow(window);
}

}  // namespace
}  // namespace orvyn::platform
