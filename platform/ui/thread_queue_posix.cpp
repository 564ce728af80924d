/*
 * Carries messages from any thread to the thread that owns the target window. Pushing threads add
 * to one of two queues under the mutex and then write to an eventfd, which wakes the owner either
 * in WaitForWake or in a GLib loop through the source made by Context. The owner takes messages
 * out under the lock but runs window procedures and completion callbacks without it, because these
 * may push to or complete on the same queue. When the thread ends, its holder closes the queue,
 * and later pushes fail.
 */
#include "platform/ui/thread_queue.h"

#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/threads/thread_calls.h"
#include "platform/ui/window_registry.h"

namespace orvyn::platform::detail {

// GLib allocates the whole struct and passes back a GSource pointer, so base must stay the first
// member for the casts to hold.
struct QueueSource {
  GSource base;
  ThreadQueue* queue;
};

// Ends the queue with its thread: windows left behind are forgotten, waiting senders released.
struct ThreadQueueHolder {
  // Shared, so a thread still holding the queue can call it after the owner has ended; the closed
  // flag then makes its push return false.
  std::shared_ptr<ThreadQueue> queue;
  ~ThreadQueueHolder() {
    if (queue) {
      queue->Close();
    }
  }
};

namespace {

thread_local ThreadQueueHolder t_holder;

GSourceFuncs g_queueSourceFuncs = {
    &ThreadQueue::Prepare, &ThreadQueue::Check, &ThreadQueue::Dispatch, nullptr, nullptr, nullptr};

}  // namespace

ThreadQueue& ThreadQueue::Current() {
  return *CurrentShared();
}

std::shared_ptr<ThreadQueue> ThreadQueue::CurrentShared() {
  if (!t_holder.queue) {
    t_holder.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
  }
  return t_holder.queue;
}

ThreadQueue::ThreadQueue(uint32_t threadId)
    : m_threadId(threadId), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (m_wakeFd < 0) {
    std::abort();  // without it no thread could ever be woken
  }
}

ThreadQueue::~ThreadQueue() {
  ::close(m_wakeFd);
}

// m_closed is set in the same locked step that empties the queues, so no push can slip in
// afterwards and leave its sender waiting. The orphans' senders are told with an empty result,
// outside the lock.
void ThreadQueue::Close() {
  ForgetThreadWindows(m_threadId);
  std::deque<std::unique_ptr<SentMessage>> orphans;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    orphans.swap(m_sent);
    m_posted.clear();
  }
  for (auto& message : orphans) {
    if (message->done) {
      message->done(std::nullopt);
    }
  }
  if (m_source != nullptr) {
    g_source_destroy(m_source);
    g_source_unref(m_source);
    m_source = nullptr;
  }
  if (m_context != nullptr) {
    // Only a context that Context pushed itself is popped; a default context found there belongs
    // to someone else.
    if (m_pushedContext) {
      g_main_context_pop_thread_default(m_context);
    }
    g_main_context_unref(m_context);
    m_context = nullptr;
  }
}

// On false the message is freed here without a call to its done, so the caller has to go by the
// return value. The window lookup runs with m_mutex held and must not take it again.
bool ThreadQueue::PushSent(std::unique_ptr<SentMessage> message) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked under the queue's lock: a window destroyed after this check has its messages
    // dropped from the queue only after this push.
    if (m_closed || !FindWindowRecord(message->window)) {
      return false;
    }
    m_sent.push_back(std::move(message));
  }
  Wake();
  return true;
}

bool ThreadQueue::PushPosted(const PostedMessage& message) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || !FindWindowRecord(message.window)) {
      return false;
    }
    m_posted.push_back(message);
  }
  Wake();
  return true;
}

void ThreadQueue::Wake() {
  const uint64_t one = 1;
  // A full counter still wakes the reader; nothing to do on EAGAIN.
  [[maybe_unused]] ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

// The step must not lock this queue itself, as the mutex is not recursive.
void ThreadQueue::CompleteUnderLock(const std::function<void()>& step) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    step();
  }
  Wake();
}

// One read returns the whole count and resets it: after three wakes it yields 3 and leaves 0. The
// descriptor is non-blocking, so reading without a wake returns at once.
void ThreadQueue::DrainWake() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t got = ::read(m_wakeFd, &count, sizeof count);
}

bool ThreadQueue::HasWorkLocked() const {
  return !m_sent.empty() || !m_posted.empty();
}

// Each message leaves the queue before its procedure runs, so a nested call cannot serve it twice.
// The queue is looked at again every round, which means messages sent meanwhile are served in this
// call too.
bool ThreadQueue::ServeSent() {
  bool served = false;
  for (;;) {
    std::unique_ptr<SentMessage> message;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_sent.empty()) {
        return served;
      }
      message = std::move(m_sent.front());
      m_sent.pop_front();
    }
    served = true;
    std::optional<LResult> result;
    // The window may have gone since the push; the sender then gets an empty result instead of an
    // answer.
    if (FindOwnWindowRecord(message->window)) {
      if (message->started) {
        message->started();
      }
      result =
          CallWindowProcedure(message->window, message->message, message->wParam, message->lParam);
    }
    if (message->done) {
      message->done(result);
    }
  }
}

bool ThreadQueue::ServeOnePosted() {
  PostedMessage message{};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_posted.empty()) {
      return false;
    }
    message = m_posted.front();
    m_posted.pop_front();
  }
  CallWindowProcedure(message.window, message.message, message.wParam, message.lParam);
  return true;
}

// Sent messages are moved aside rather than just erased, because their senders still need an empty
// result, given once the lock is free.
void ThreadQueue::DropWindow(WindowHandle window) {
  std::deque<std::unique_ptr<SentMessage>> failed;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_posted, [window](const PostedMessage& m) { return m.window == window; });
    for (auto it = m_sent.begin(); it != m_sent.end();) {
      if ((*it)->window == window) {
        failed.push_back(std::move(*it));
        it = m_sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& message : failed) {
    if (message->done) {
      message->done(std::nullopt);
    }
  }
}

GMainContext* ThreadQueue::Context() {
  if (m_context == nullptr) {
    // On Linux the main thread's id equals the process id.
    if (static_cast<pid_t>(m_threadId) == ::getpid()) {
      // GTK runs on the main thread's default context.
      m_context = g_main_context_ref(g_main_context_default());
    } else if (GMainContext* existing = g_main_context_get_thread_default()) {
      m_context = g_main_context_ref(existing);
    } else {
      m_context = g_main_context_new();
      g_main_context_push_thread_default(m_context);
      m_pushedContext = true;
    }
  }
  if (m_source == nullptr) {
    m_source = g_source_new(&g_queueSourceFuncs, sizeof(QueueSource));
    // Set before the source is attached, since the callbacks read it.
    reinterpret_cast<QueueSource*>(m_source)->queue = this;
    g_source_add_unix_fd(m_source, m_wakeFd, G_IO_IN);
    // Boxes and other modal loops run inside a handler; messages must still be served there.
    g_source_set_can_recurse(m_source, TRUE);
    g_source_set_name(m_source, "window messages");
    g_source_attach(m_source, m_context);
  }
  return m_context;
}

// Returning TRUE skips the poll when messages are already queued. Otherwise this source sets no
// time limit and relies on the eventfd to end the poll.
int ThreadQueue::Prepare(GSource* source, int* timeout) {
  ThreadQueue* queue = reinterpret_cast<QueueSource*>(source)->queue;
  *timeout = -1;
  std::lock_guard<std::mutex> lock(queue->m_mutex);
  return queue->HasWorkLocked() ? TRUE : FALSE;
}

int ThreadQueue::Check(GSource* source) {
  ThreadQueue* queue = reinterpret_cast<QueueSource*>(source)->queue;
  std::lock_guard<std::mutex> lock(queue->m_mutex);
  return queue->HasWorkLocked() ? TRUE : FALSE;
}

int ThreadQueue::Dispatch(GSource* source, int (*)(void*), void*) {
  ThreadQueue* queue = reinterpret_cast<QueueSource*>(source)->queue;
  // Drained before serving, so this pass does not clear a wake that arrives while the messages are
  // being served.
  queue->DrainWake();
  // As GetMessage: every sent message first, then one posted message per pass.
  queue->ServeSent();
  queue->ServeOnePosted();
  return G_SOURCE_CONTINUE;
}

// False covers a timeout, a failed poll and a plain wake alike, so the caller has to check its own
// condition again. An error or hang-up on `fd` counts as ready, whatever `events` asked for.
bool ThreadQueue::WaitForWake(int fd, short events, int waitMs) {
  pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd, events, 0}};
  const nfds_t count = fd >= 0 ? 2 : 1;
  int ready = 0;
  do {
    ready = ::poll(fds, count, waitMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) {
    return false;
  }
  if ((fds[0].revents & POLLIN) != 0) {
    DrainWake();
  }
  return count == 2 && fds[1].revents != 0;
}

}  // namespace orvyn::platform::detail
