/*
 * Runs a thread's messages on the GLib context of its ThreadQueue. RunMessageLoop blocks in that
 * context until the queue's quit flag is set, and the pump only takes what is ready. Both public
 * waits share one loop that serves, checks the time and then sleeps until a wake, the descriptor
 * or the end of a slice.
 */
#include "platform/ui/message_loop.h"

#include <glib.h>

#include "platform/core/clock.h"
#include "platform/ui/thread_queue.h"
#include "platform/ui/wait_slice.h"

namespace orvyn::platform {
namespace {

// A bound on one pass over the loop, so a source that is always ready cannot hold a pump.
constexpr int kMaxIterationsPerPump = 256;

bool IterateReady(detail::ThreadQueue& queue) {
  GMainContext* context = queue.Context();
  bool any = false;
  for (int i = 0; i < kMaxIterationsPerPump && g_main_context_iteration(context, FALSE); ++i) {
    any = true;
  }
  return any;
}

// poll(2)'s milliseconds: -1 waits without limit.
int PollMs(uint32_t slice) {
  // A slice too large for a signed int becomes -1, so 0xFFFFFFFF waits without limit while 5 stays
  // 5.
  return slice > 0x7FFFFFFFu ? -1 : static_cast<int>(slice);
}

// The one waiting loop behind the public waits: true when `done` held or `fd` became ready.
bool Wait(const std::function<bool()>* done, int fd, short events, uint32_t timeoutMs,
          ServeDuringWait serve) {
  detail::ThreadQueue& queue = detail::ThreadQueue::Current();
  Clock& clock = CurrentClock();
  const uint32_t start = clock.TickCount();
  for (;;) {
    if (done != nullptr && (*done)()) {
      return true;
    }
    const bool served =
        serve == ServeDuringWait::kEverything ? IterateReady(queue) : queue.ServeSent();
    // What was served may have changed the condition, so it is asked again before the time-out is
    // looked at.
    if (served) {
      continue;
    }
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const uint32_t elapsed = clock.TickCount() - start;
    if (timeoutMs != kWaitForever && elapsed >= timeoutMs) {
      return false;
    }
    // A change in the condition need not wake the queue, so the sleep is kept short; a wait for a
    // descriptor alone can sleep for all the time left.
    const bool polling = done != nullptr || serve == ServeDuringWait::kEverything;
    const uint32_t cap = polling ? detail::kConditionPollMs : 0xFFFFFFFFu;
    if (queue.WaitForWake(fd, events, PollMs(detail::RealWaitSlice(timeoutMs, elapsed, cap)))) {
      return true;
    }
  }
}

}  // namespace

int RunMessageLoop() {
  detail::ThreadQueue& queue = detail::ThreadQueue::Current();
  GMainContext* context = queue.Context();
  // The flag is tested before blocking, so a request made earlier ends the loop without serving
  // anything.
  while (!queue.m_quitRequested) {
    g_main_context_iteration(context, TRUE);
  }
  // Cleared so that the thread can run another loop later.
  queue.m_quitRequested = false;
  return queue.m_quitCode;
}

int RunMessageLoop(const KeyDownOffer&) {
  return RunMessageLoop();
}

void PostQuitMessage(int exitCode) {
  detail::ThreadQueue& queue = detail::ThreadQueue::Current();
  queue.m_quitRequested = true;
  queue.m_quitCode = exitCode;
  queue.Wake();
}

bool IsQuitRequested() {
  return detail::ThreadQueue::Current().m_quitRequested;
}

bool PumpPendingMessages() {
  return IterateReady(detail::ThreadQueue::Current());
}

bool WaitWhileServing(const std::function<bool()>& done, uint32_t timeoutMs,
                      ServeDuringWait serve) {
  return Wait(&done, -1, 0, timeoutMs, serve);
}

bool WaitForFdServingSentMessages(int fd, short events, uint32_t timeoutMs) {
  return Wait(nullptr, fd, events, timeoutMs, ServeDuringWait::kSentMessages);
}

}  // namespace orvyn::platform
