/*
 * These tests drive timers, the message loop and waiting from the test thread, through
 * message-only windows whose procedures count or record what reaches them. The quit request
 * outlives the call that makes it, so a test that posts one also runs the loop that consumes it.
 * The procedures capture the test's locals by reference, which is why a window is destroyed before
 * its test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/tests/test_windows.h"
#include "platform/ui/timers.h"

namespace orvyn::platform {
namespace {

using testing::MakeDefaultWindow;
using testing::MakeWindow;

constexpr uint32_t WM_LOOP_TEST = WM_USER + 1;

// Installs a clock that moves only when the test says so.
class ManualClockScope {
 public:
  ManualClockScope() { SetCurrentClock(&m_clock); }
  // Runs before m_clock is destroyed, so the current clock never points at a dead object.
  ~ManualClockScope() { SetCurrentClock(nullptr); }
  ManualClock& Clock() { return m_clock; }

 private:
  // The starting count of 1000 is what the timeout test subtracts to get the elapsed time.
  ManualClock m_clock{1000};
};

TEST(Timers, FireUntilKilledAndRestartWithTheSameId) {
  std::vector<WParam> fired;
  const WindowHandle window = MakeWindow([&](WindowHandle w, uint32_t m, WParam wp, LParam) {
    if (m == WM_TIMER) {
      fired.push_back(wp);
      // Killing the timer from inside its own procedure must hold at once: a fourth firing would
      // break the exact comparison below.
      if (fired.size() == 3) {
        EXPECT_TRUE(KillTimer(w, wp));
        PostQuitMessage(0);
      }
    }
    return LResult{0};
  });
  ASSERT_EQ(SetTimer(window, 7777, 50), 7777u);
  ASSERT_EQ(SetTimer(window, 7777, 1), 7777u);  // replaces the slow one
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(fired, (std::vector<WParam>{7777, 7777, 7777}));
  EXPECT_FALSE(KillTimer(window, 7777));
  DestroyWindow(window);
}

TEST(Timers, DestroyingTheWindowStopsItsTimers) {
  int fired = 0;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam, LParam) {
    fired += m == WM_TIMER;
    return LResult{0};
  });
  ASSERT_NE(SetTimer(window, 1, 1), 0u);
  DestroyWindow(window);
  // Real time, not a manual clock: 30 ms of pumping gives a surviving 1 ms timer many chances to
  // fire.
  const uint64_t start = DefaultSystemClock().MicrosecondCounter();
  while (DefaultSystemClock().MicrosecondCounter() - start < 30000) {
    PumpPendingMessages();
  }
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(SetTimer(window, 1, 1), 0u);
}

TEST(Timers, OnlyTheOwningThreadSetsThem) {
  const WindowHandle window = MakeDefaultWindow();
  // Starts at 1 so that the 0 expected below can only come from the refused call.
  uint64_t fromWorker = 1;
  std::thread([&] { fromWorker = SetTimer(window, 5, 10); }).join();
  EXPECT_EQ(fromWorker, 0u);
  DestroyWindow(window);
}

TEST(MessageLoop, QuitCodeEndsTheLoopAfterTheCurrentMessage) {
  std::vector<WParam> got;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam wp, LParam) {
    if (m == WM_LOOP_TEST) {
      got.push_back(wp);
      if (wp == 2) {
        PostQuitMessage(33);
      }
    }
    return LResult{0};
  });
  // Message 2 asks to quit, so the loop returns with 3 still queued. The second loop ends before
  // serving it, and only the pumping further down delivers it, taking the count from 2 to 3.
  for (WParam i = 1; i <= 3; ++i) {
    PostMessage(window, WM_LOOP_TEST, i, 0);
  }
  EXPECT_EQ(RunMessageLoop(), 33);
  EXPECT_FALSE(IsQuitRequested());
  EXPECT_EQ(got, (std::vector<WParam>{1, 2}));

  PostQuitMessage(4);  // asked before the loop runs: the loop ends at once
  EXPECT_TRUE(IsQuitRequested());
  EXPECT_EQ(RunMessageLoop(), 4);
  EXPECT_EQ(got.size(), 2u);
  while (PumpPendingMessages()) {
  }
  EXPECT_EQ(got.size(), 3u);
  DestroyWindow(window);
}

TEST(WaitWhileServing, ServesSentMessagesButNotPostedOnes) {
  int sent = 0;
  int posted = 0;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam wp, LParam) {
    if (m == WM_LOOP_TEST) {
      (wp == 0 ? sent : posted) += 1;
    }
    return LResult{0};
  });
  // Queued before the wait starts, so the count of 0 afterwards shows that the wait left it alone
  // rather than that it came late.
  PostMessage(window, WM_LOOP_TEST, 1, 0);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    SendMessage(window, WM_LOOP_TEST, 0, 0);
    // Set only after SendMessage returns, so the wait can end only once this thread has served the
    // message.
    done = true;
  });
  EXPECT_TRUE(WaitWhileServing([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(posted, 0);
  EXPECT_TRUE(WaitWhileServing([&] { return posted == 1; }, 10000, ServeDuringWait::kEverything));
  DestroyWindow(window);
}

TEST(WaitWhileServing, TimesOutOnTheCurrentClock) {
  ManualClockScope clock;
  std::atomic<bool> stop{false};
  // Each step adds 1000 ms to the manual clock for about 1 ms of real sleep, so the 60000 ms
  // timeout passes after some 60 steps.
  std::thread mover([&] {
    while (!stop) {
      clock.Clock().AdvanceMs(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_FALSE(WaitWhileServing([] { return false; }, 60000));
  EXPECT_GE(clock.Clock().TickCount() - 1000, 60000u);
  stop = true;
  mover.join();
  // With no time allowed, a condition that already holds still counts as success.
  EXPECT_TRUE(WaitWhileServing([] { return true; }, 0));
}

}  // namespace
}  // namespace orvyn::platform
