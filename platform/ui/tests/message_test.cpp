/*
 * Exercises windows and the messages between threads: creation and destruction, replaced
 * procedures, blocking and asynchronous sends, and posts. Many tests give MakeWindow a lambda that
 * records what arrives, then compare the record. A blocking send to another thread's window waits
 * until the owning thread serves it, so one side has to pump while the other waits. When the
 * window or its thread ends first, the send must come back as nullopt instead of waiting on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/threads/thread_calls.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/tests/test_windows.h"
#include "platform/ui/window.h"

namespace orvyn::platform {
namespace {

using testing::MakeDefaultWindow;
using testing::MakeWindow;

constexpr uint32_t WM_TEST = WM_USER + 1;
constexpr uint32_t WM_TEST_BACK = WM_USER + 2;
constexpr uint32_t WM_TEST_QUIT = WM_USER + 3;

// A thread that owns one window and runs its loop until the window asks it to quit.
class WindowThread {
 public:
  // Blocks until the new thread has made its window, so Window() has its final value as soon as
  // the constructor returns. The window is made inside the thread because a window belongs to the
  // thread that creates it.
  explicit WindowThread(WindowProcedure procedure) {
    std::promise<WindowHandle> made;
    auto handle = made.get_future();
    m_thread = std::thread([&made, procedure = std::move(procedure)] {
      const WindowHandle window =
          MakeWindow([procedure](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
            // Handled ahead of the caller's procedure, which never sees this message.
            // PostQuitMessage ends the loop of the thread that calls it, so the call has to come
            // from the window's own procedure.
            if (m == WM_TEST_QUIT) {
              DestroyWindow(w);
              PostQuitMessage(7);
              return 0;
            }
            return procedure(w, m, wp, lp);
          });
      made.set_value(window);
      RunMessageLoop();
    });
    m_window = handle.get();
  }
  // Posting does not wait for an answer; the join does the waiting, until the loop has ended.
  // State that the procedure captures by reference must therefore be declared before this object.
  ~WindowThread() {
    PostMessage(m_window, WM_TEST_QUIT, 0, 0);
    m_thread.join();
  }
  WindowHandle Window() const { return m_window; }

 private:
  std::thread m_thread;
  WindowHandle m_window = NULL_WINDOW;
};

TEST(Window, CreationRunsCreateAndDestroyRunsDestroyOnce) {
  std::vector<uint32_t> seen;
  const WindowHandle window = MakeWindow([&](WindowHandle w, uint32_t m, WParam wp, LParam lp) {
    seen.push_back(m);
    if (m == WM_CREATE) {
      EXPECT_EQ(reinterpret_cast<const CreateStruct*>(lp)->createParam, 0);
    }
    return DefWindowProc(w, m, wp, lp);
  });
  ASSERT_NE(window, NULL_WINDOW);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(GetWindowThreadId(window), CurrentThreadId());
  // The window is destroyed inside this send, so the second DestroyWindow below finds nothing and
  // WM_DESTROY is recorded once.
  EXPECT_EQ(SendMessage(window, WM_CLOSE, 0, 0), 0);  // the default closes it
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_CREATE, WM_CLOSE, WM_DESTROY}));
}

// A window refused in WM_CREATE still gets WM_DESTROY, so a procedure can release there what it
// had set up before it refused.
TEST(Window, CreateAnsweringMinusOneMakesNoWindow) {
  bool destroyed = false;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam, LParam) {
    destroyed |= m == WM_DESTROY;
    return m == WM_CREATE ? -1 : 0;
  });
  EXPECT_EQ(window, NULL_WINDOW);
  EXPECT_TRUE(destroyed);
}

// A class needs a name and a procedure, and a name already in use cannot be registered again.
TEST(Window, UnknownClassAndBadRegistrationsAreRefused) {
  WindowCreation creation;
  creation.className = "NoSuchClass";
  creation.parent = HWND_MESSAGE;
  EXPECT_EQ(CreateWindow(creation), NULL_WINDOW);
  EXPECT_FALSE(RegisterWindowClass({"", DefWindowProc}));
  EXPECT_FALSE(RegisterWindowClass({"NoProcedure", nullptr}));
  EXPECT_TRUE(RegisterWindowClass({"Twice", DefWindowProc}));
  EXPECT_FALSE(RegisterWindowClass({"Twice", DefWindowProc}));
  EXPECT_TRUE(UnregisterWindowClass("Twice"));
  EXPECT_FALSE(UnregisterWindowClass("Twice"));
}

TEST(Window, SubclassingHandsTheOldProcedureBack) {
  const WindowHandle window = MakeWindow([](WindowHandle, uint32_t m, WParam wp, LParam) {
    return m == WM_TEST ? static_cast<LResult>(wp) * 2 : 0;
  });
  WindowProcedure previous;
  // The new procedure captures previous by reference because the old one is known only when this
  // call returns. No message may reach the window before that assignment, and previous must
  // outlive the window.
  previous =
      SetWindowProcedure(window, [&previous](WindowHandle w, uint32_t m, WParam wp, LParam lp) {
        return previous(w, m, wp + 1, lp);
      });
  ASSERT_TRUE(previous);
  // The new procedure turns 20 into 21 and the old one doubles it to 42.
  EXPECT_EQ(SendMessage(window, WM_TEST, 20, 0), 42);
  SetWindowUserData(window, 99);
  EXPECT_EQ(GetWindowUserData(window), 99);
  DestroyWindow(window);
}

TEST(SendMessage, SameThreadCallsTheProcedureAtOnce) {
  int depth = 0;
  const WindowHandle window = MakeWindow([&](WindowHandle w, uint32_t m, WParam wp, LParam) {
    if (m != WM_TEST) {
      return LResult{0};
    }
    ++depth;
    // A send from inside a handler nests, as a direct call.
    return wp == 0 ? LResult{100} : SendMessage(w, WM_TEST, wp - 1, 0) + 1;
  });
  // The parameters 3, 2, 1 and 0 nest four calls deep. The innermost answers 100 and the three
  // around it add 1 each, giving 103.
  EXPECT_EQ(SendMessage(window, WM_TEST, 3, 0), 103);
  EXPECT_EQ(depth, 4);
  DestroyWindow(window);
}

TEST(SendMessage, AWorkerWaitsForTheOwnersAnswer) {
  // Declared before the owner, whose destructor joins the thread that writes here.
  std::atomic<uint32_t> handledOn{0};
  WindowThread owner([&](WindowHandle, uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == WM_TEST) {
      handledOn = CurrentThreadId();
      return static_cast<LResult>(wp) + lp;
    }
    return 0;
  });
  // The answer comes as an optional, so an answer of 0 can be told from a send that failed.
  EXPECT_EQ(TrySendMessage(owner.Window(), WM_TEST, 40, 2), 42);
  EXPECT_NE(handledOn.load(), CurrentThreadId());
  EXPECT_EQ(handledOn.load(), GetWindowThreadId(owner.Window()));
}

TEST(SendMessage, ThreadsThatSendToEachOtherDoNotDeadlock) {
  // The main thread's window answers a worker's send by sending back to the worker's own
  // window while the worker still waits in its send.
  std::atomic<WindowHandle> workerWindow{NULL_WINDOW};
  const WindowHandle mainWindow = MakeWindow([&](WindowHandle, uint32_t m, WParam wp, LParam) {
    if (m == WM_TEST) {
      return SendMessage(workerWindow.load(), WM_TEST_BACK, wp, 0) + 1;
    }
    return LResult{0};
  });
  std::atomic<bool> finished{false};
  // Needs no atomic: the worker writes it and the main thread reads it only after the join.
  LResult answer = 0;
  std::thread worker([&] {
    // Made on the worker's thread, so only the worker can answer WM_TEST_BACK, and it has to do so
    // while blocked in its own send below.
    workerWindow = MakeWindow([](WindowHandle, uint32_t m, WParam wp, LParam) {
      return m == WM_TEST_BACK ? static_cast<LResult>(wp) * 10 : 0;
    });
    // The 4 comes back to this thread and is answered with 40; the main window adds 1, hence 41.
    answer = SendMessage(mainWindow, WM_TEST, 4, 0);
    DestroyWindow(workerWindow.load());
    finished = true;
  });
  // Serves the main thread's messages while it waits. A plain join here would leave the worker's
  // send unanswered, and neither thread would go on.
  EXPECT_TRUE(WaitWhileServing([&] { return finished.load(); }, 10000));
  worker.join();
  EXPECT_EQ(answer, 41);
  DestroyWindow(mainWindow);
}

TEST(SendMessage, AWindowThatIsGoneFailsAtOnce) {
  const WindowHandle window = MakeDefaultWindow();
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_EQ(TrySendMessage(window, WM_TEST, 0, 0), std::nullopt);
  EXPECT_FALSE(PostMessage(window, WM_TEST, 0, 0));
  EXPECT_EQ(TrySendMessage(NULL_WINDOW, WM_TEST, 0, 0), std::nullopt);
  bool failed = false;
  // A refused send both returns false and calls the done callback with nullopt, before the call
  // returns, as failed is read right after it.
  EXPECT_FALSE(SendMessageAsync(window, WM_TEST, 0, 0, nullptr,
                                [&](std::optional<LResult> r) { failed = !r.has_value(); }));
  EXPECT_TRUE(failed);
}

TEST(SendMessage, ASendStillQueuedWhenItsWindowIsDestroyedFails) {
  // The worker's send waits in the main thread's queue; the window goes before the main thread
  // serves anything.
  const WindowHandle window = MakeWindow([](WindowHandle, uint32_t m, WParam, LParam) {
    EXPECT_NE(m, WM_TEST) << "a destroyed window got a message";
    return LResult{0};
  });
  std::promise<std::optional<LResult>> result;
  std::atomic<bool> queued{false};
  std::thread worker([&] {
    SendMessageAsync(window, WM_TEST, 0, 0, nullptr, [&](std::optional<LResult>) {});
    // Set after the asynchronous send has returned, so that send is in the queue before the window
    // is destroyed.
    queued = true;
    result.set_value(TrySendMessage(window, WM_TEST, 0, 0));
  });
  while (!queued) {
    std::this_thread::yield();
  }
  // The blocking send may or may not be queued yet; either way it must come back empty.
  DestroyWindow(window);
  auto future = result.get_future();
  // The main thread serves no messages here, so a send that the destruction did not release would
  // leave this wait hanging.
  EXPECT_EQ(future.get(), std::nullopt);
  worker.join();
}

TEST(SendMessage, AnEndingThreadReleasesItsWaitingSenders) {
  std::promise<WindowHandle> made;
  std::promise<void> release;
  std::thread owner([&] {
    made.set_value(MakeDefaultWindow());
    release.get_future().wait();  // never serves its queue
  });
  const WindowHandle window = made.get_future().get();
  std::thread sender([&] { EXPECT_EQ(TrySendMessage(window, WM_TEST, 0, 0), std::nullopt); });
  // Gives the sender time to be waiting when the owner ends. Should it come later, nullopt is
  // expected all the same, so the test does not depend on the timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release.set_value();
  owner.join();
  sender.join();
  EXPECT_FALSE(IsWindow(window));
}

TEST(SendMessageAsync, StartedAndDoneRunOnTheOwnerAroundTheProcedure) {
  std::vector<std::string> order;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam, LParam) {
    if (m == WM_TEST) {
      order.push_back("procedure");
      return LResult{5};
    }
    return LResult{0};
  });
  std::optional<LResult> answer;
  ASSERT_TRUE(SendMessageAsync(
      window, WM_TEST, 0, 0, [&] { order.push_back("started"); },
      [&](std::optional<LResult> r) {
        order.push_back("done");
        answer = r;
      }));
  EXPECT_TRUE(order.empty());  // queued even from the owning thread
  // One pump serves the whole send: both callbacks and the procedure run within this call, on this
  // thread.
  EXPECT_TRUE(PumpPendingMessages());
  EXPECT_EQ(order, (std::vector<std::string>{"started", "procedure", "done"}));
  EXPECT_EQ(answer, 5);
  DestroyWindow(window);
}

TEST(PostMessage, PostsArriveInOrderAndDieWithTheirWindow) {
  std::vector<WParam> got;
  const WindowHandle window = MakeWindow([&](WindowHandle, uint32_t m, WParam wp, LParam) {
    if (m == WM_TEST) {
      got.push_back(wp);
    }
    return LResult{0};
  });
  const WindowHandle other = MakeDefaultWindow();
  for (WParam i = 1; i <= 3; ++i) {
    ASSERT_TRUE(PostMessage(window, WM_TEST, i, 0));
  }
  // The pump returns false once it finds nothing to do, so this empties the queue.
  while (PumpPendingMessages()) {
  }
  EXPECT_EQ(got, (std::vector<WParam>{1, 2, 3}));

  got.clear();
  ASSERT_TRUE(PostMessage(window, WM_TEST, 9, 0));
  // A post to a live window stands behind the one whose window goes, so the queue still holds work
  // when it is drained.
  ASSERT_TRUE(PostMessage(other, WM_TEST, 9, 0));
  DestroyWindow(window);
  while (PumpPendingMessages()) {
  }
  EXPECT_TRUE(got.empty());
  DestroyWindow(other);
}

}  // namespace
}  // namespace orvyn::platform
