#include "platform/ui/message_loop.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/time_scale.h"
#include "platform/threads/thread_calls.h"
#include "platform/ui/thread_queue.h"

namespace orvyn::platform {
namespace {

// How often a condition without a wake of its own is asked again.
constexpr uint32_t kConditionPollMs = 5;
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

// Real milliseconds to block for at most, given the time left on CurrentClock. A clock that a
// test installed may jump at any moment, so it is looked at again every few milliseconds.
int RealSlice(uint32_t timeoutMs, uint32_t elapsed, uint32_t cap) {
  uint32_t real = cap;
  if (timeoutMs != kWaitForever) {
    real = std::min(real, ScaledWaitMs(timeoutMs - elapsed));
  }
  if (&CurrentClock() != &DefaultSystemClock()) {
    real = std::min<uint32_t>(real, kConditionPollMs);
  }
  return real > 0x7FFFFFFFu ? -1 : static_cast<int>(real);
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
    if (served) {
      continue;
    }
    const uint32_t elapsed = clock.TickCount() - start;
    if (timeoutMs != kWaitForever && elapsed >= timeoutMs) {
      return false;
    }
    const bool polling = done != nullptr || serve == ServeDuringWait::kEverything;
    const uint32_t cap = polling ? kConditionPollMs : 0xFFFFFFFFu;
    if (queue.WaitForWake(fd, events, RealSlice(timeoutMs, elapsed, cap))) {
      return true;
    }
  }
}

}  // namespace

int RunMessageLoop() {
  detail::ThreadQueue& queue = detail::ThreadQueue::Current();
  GMainContext* context = queue.Context();
  while (!queue.m_quitRequested) {
    g_main_context_iteration(context, TRUE);
  }
  queue.m_quitRequested = false;
  return queue.m_quitCode;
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

namespace {

// The thread's own work held for the life of the object: its queue and timers, and on the main
// thread the window system's events, which are kept in their order and handed on afterwards.
class OwnWorkHeld {
 public:
  explicit OwnWorkHeld(detail::ThreadQueue& queue)
      : m_queue(queue), m_display(gdk_display_get_default() != nullptr) {
    m_queue.Hold();
    if (!m_display)
      return;
    gdk_event_handler_set(
        [](GdkEvent* event, gpointer self) {
          static_cast<OwnWorkHeld*>(self)->m_events.push_back(gdk_event_copy(event));
        },
        this, nullptr);
  }
  ~OwnWorkHeld() {
    if (m_display)
      gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                            nullptr);
    for (GdkEvent* event : m_events) {
      gdk_event_put(event);
      gdk_event_free(event);
    }
    m_queue.Release();
  }
  OwnWorkHeld(const OwnWorkHeld&) = delete;
  OwnWorkHeld& operator=(const OwnWorkHeld&) = delete;

 private:
  detail::ThreadQueue& m_queue;
  const bool m_display;
  std::vector<GdkEvent*> m_events;
};

// Serves the libraries' sources on the main thread's loop, its own work held, until `done` holds
// or `milliseconds` have passed; whether `done` held.
bool ServeLibrariesUntil(const std::function<bool()>* done, uint32_t milliseconds) {
  detail::ThreadQueue& queue = detail::ThreadQueue::Current();
  GMainContext* context = queue.Context();
  OwnWorkHeld held(queue);
  bool over = false;
  GSource* end = g_timeout_source_new(milliseconds);
  g_source_set_callback(
      end,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &over, nullptr);
  g_source_attach(end, context);
  bool reached = done != nullptr && (*done)();
  while (!over && !reached) {
    g_main_context_iteration(context, TRUE);
    reached = done != nullptr && (*done)();
  }
  g_source_destroy(end);
  g_source_unref(end);
  return reached;
}

bool IsMainThread() {
  return static_cast<pid_t>(CurrentThreadId()) == ::getpid();
}

}  // namespace

void SleepServingLibraries(uint32_t milliseconds) {
  if (!IsMainThread()) {
    DefaultSystemSleeper().SleepMs(milliseconds);
    return;
  }
  ServeLibrariesUntil(nullptr, ScaledWaitMs(milliseconds));
}

bool WaitServingLibraries(const std::function<bool()>& done, uint32_t boundMs) {
  if (!IsMainThread())
    return done();
  return ServeLibrariesUntil(&done, boundMs);
}

void LibraryServingSleeper::ServeLibraries(bool serve) {
  m_servingThread = serve ? CurrentThreadId() : 0;
}

void LibraryServingSleeper::SleepMs(uint32_t milliseconds) {
  if (m_servingThread != 0 && m_servingThread == CurrentThreadId())
    SleepServingLibraries(milliseconds);
  else
    DefaultSystemSleeper().SleepMs(milliseconds);
}

}  // namespace orvyn::platform
