#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/threads/manual_reset_event.h"
#include "platform/threads/native_thread.h"

namespace orvyn::foundation {

class Thread;

// The procedure of every thread started by Thread::Start: runs the body, leaves the
// registry, then signals the event. Nothing touches the object after the signal.
void ThreadEntry(Thread* thread);

// Owns one OS thread at a time. The event is signalled while no body is running.
class Thread {
 public:
  static constexpr uint32_t kInvalidThreadId = 0xFFFFFFFFu;
  // What a start with a stack size of 0 asks for.
  static constexpr uint32_t kDefaultStackSize = 0x10000;

  Thread();
  // Waits for the thread of the latest run to have left its procedure.
  virtual ~Thread();

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The new thread's id, or kInvalidThreadId when no thread could be created or the
  // registry is full; the event is then left signalled. A stack size of 0 asks for
  // kDefaultStackSize (NativeThread says what each platform makes of a size). An auto-delete
  // object belongs to the registry once started: it is deleted after its body has ended.
  // Starting an object whose body is still running is not allowed.
  uint32_t Start(bool auto_delete, int priority, uint32_t stack_size, const char* name);

  void Wait();
  bool IsFinished();

  // Stored for later starts; applied at once when a thread exists.
  void SetAffinityMask(uint32_t mask);
  // Applied only when it differs from the last priority set through this call (at first,
  // from the thread's current priority).
  void SetPriority(int priority);

  virtual void RequestStop();
  virtual void Run();

  bool IsStopRequested() const { return m_stopRequested.load(); }
  bool IsAutoDelete() const { return m_autoDelete.load(); }
  uint32_t GetThreadId() const { return m_threadId.load(); }
  uint32_t GetAffinityMask() const { return m_affinityMask; }
  // The stack size the latest run's thread was made with (NativeThread::GetStackSize); 0 before
  // the first run.
  size_t GetStackSize() const { return m_native ? m_native->GetStackSize() : 0; }

 private:
  friend void ThreadEntry(Thread* thread);

  platform::ManualResetEvent m_event{true};
  std::unique_ptr<platform::NativeThread> m_native;
  std::atomic<uint32_t> m_threadId{kInvalidThreadId};
  uint32_t m_affinityMask = 0;
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_autoDelete{false};
  std::optional<int> m_lastPriority;
};

}  // namespace orvyn::foundation
