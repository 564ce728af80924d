#pragma once
// The per-thread queue behind windows: messages sent and posted to a thread's windows wait here
// until the thread serves them. Internal to platform/ui.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/ui/messages.h"
#include "platform/ui/sent_message.h"

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace orvyn::platform::detail {

struct PostedMessage {
  WindowHandle window;
  uint32_t message;
  WParam wParam;
  LParam lParam;
};

class ThreadQueue {
 public:
  // The calling thread's queue, made on first use; it lives until the thread ends.
  static ThreadQueue& Current();
  static std::shared_ptr<ThreadQueue> CurrentShared();

  explicit ThreadQueue(uint32_t threadId);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  uint32_t ThreadId() const { return m_threadId; }

  // From any thread. False once the owning thread has ended.
  bool PushSent(std::unique_ptr<SentMessage> message);
  bool PushPosted(const PostedMessage& message);
  void Wake();
  // Runs `step` under the queue's lock, then wakes the owner (a reply to its waiting send).
  void CompleteUnderLock(const std::function<void()>& step);
  template <typename F>
  auto WithLock(F&& f) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return f();
  }

  // Owning thread only.
  bool ServeSent();  // every sent message now queued; true when there was one
  bool ServeOnePosted();
  void DropWindow(WindowHandle window);
  // The thread's GLib context, with the queue's source attached to it.
  GMainContext* Context();
  // Blocks until the queue is woken, `fd` (when not -1) is ready for `events`, or `waitMs` real
  // milliseconds pass (-1: no limit). True when `fd` was ready.
  bool WaitForWake(int fd, short events, int waitMs);

  // The GLib source functions of the queue (gboolean is int).
  static int Prepare(GSource* source, int* timeout);
  static int Check(GSource* source);
  static int Dispatch(GSource* source, int (*callback)(void*), void* data);

  bool m_quitRequested = false;
  int m_quitCode = 0;

 private:
  bool HasWorkLocked() const;
  void DrainWake();
  void Close();

  const uint32_t m_threadId;
  int m_wakeFd;
  std::mutex m_mutex;
  std::deque<std::unique_ptr<SentMessage>> m_sent;
  std::deque<PostedMessage> m_posted;
  bool m_closed = false;
  GMainContext* m_context = nullptr;
  bool m_pushedContext = false;
  GSource* m_source = nullptr;

  friend struct ThreadQueueHolder;
};

}  // namespace orvyn::platform::detail
