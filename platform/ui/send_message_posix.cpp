/*
 * Messages reach a window through its record, which leads to the queue of the thread that owns it.
 * A waiting send calls the procedure directly on that thread; from another one it queues a
 * SentMessage and serves its own incoming sends until the reply is filled in. Posts and
 * asynchronous sends are queued and return without the answer.
 */
#include "platform/ui/send_message.h"

#include "platform/threads/thread_calls.h"
#include "platform/ui/window_registry.h"

namespace orvyn::platform {

std::optional<LResult> TrySendMessage(WindowHandle window, uint32_t message, WParam wParam,
                                      LParam lParam) {
  auto record = detail::FindWindowRecord(window);
  if (!record) {
    return std::nullopt;
  }
  if (record->queue->ThreadId() == CurrentThreadId()) {
    return detail::CallWindowProcedure(window, message, wParam, lParam);
  }

  // The answer lands on this thread's queue, whose wake also brings sends from other threads
  // that must be served meanwhile.
  std::shared_ptr<detail::ThreadQueue> own = detail::ThreadQueue::CurrentShared();
  struct Reply {
    bool arrived = false;
    std::optional<LResult> result;
  };
  // The queued callback writes to this stack variable by reference, so after a successful push the
  // function must not return before arrived is set.
  Reply reply;
  auto sent = std::make_unique<detail::SentMessage>();
  *sent = {window, message, wParam, lParam, nullptr, [own, &reply](std::optional<LResult> result) {
             own->CompleteUnderLock([&] {
               reply.result = result;
               reply.arrived = true;
             });
           }};
  if (!record->queue->PushSent(std::move(sent))) {
    return std::nullopt;
  }
  record.reset();
  for (;;) {
    // Checked again after each served send and each wake, because a wake need not mean that this
    // answer has come.
    if (own->WithLock([&] { return reply.arrived; })) {
      return reply.result;
    }
    if (!own->ServeSent()) {
      own->WaitForWake(-1, 0, -1);
    }
  }
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return TrySendMessage(window, message, wParam, lParam).value_or(0);
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  auto record = detail::FindWindowRecord(window);
  return record && record->queue->PushPosted({window, message, wParam, lParam});
}

bool SendMessageAsync(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                      std::function<void()> started,
                      std::function<void(std::optional<LResult>)> done) {
  auto record = detail::FindWindowRecord(window);
  if (record) {
    auto sent = std::make_unique<detail::SentMessage>();
    *sent = {window, message, wParam, lParam, std::move(started), done};
    if (record->queue->PushSent(std::move(sent))) {
      return true;
    }
  }
  // The message got a copy of done, not the original, so it can still be called here after a
  // refused push.
  if (done) {
    done(std::nullopt);
  }
  return false;
}

}  // namespace orvyn::platform
