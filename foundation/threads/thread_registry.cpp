/*
 * Keeps started threads in a slot table and owns the single registry object that holds it.
 * Thread::Start registers a thread before its body runs and ThreadEntry unregisters it afterwards;
 * an auto-delete object then stays in m_retired until a later call deletes it. m_mutex guards the
 * slots, the count and the retired thread, while InstanceMutex guards creating and giving up the
 * registry, whose pointer Get reads from an atomic without locking.
 */
#include "foundation/threads/thread_registry.h"

#include <atomic>

#include "foundation/threads/thread.h"
#include "foundation/threads/worker_thread.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::foundation {

namespace {

std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<ThreadRegistry>& InstanceHolder() {
  static std::unique_ptr<ThreadRegistry> holder;
  return holder;
}

std::atomic<ThreadRegistry*> instance{nullptr};

// How long shutdown sleeps between two looks at the threads it waits for.
constexpr uint32_t kStopPollMs = 1;

}  // namespace

ThreadRegistry* ThreadRegistry::Create() {
  if (ThreadRegistry* existing = instance.load()) {
    return existing;
  }
  std::lock_guard<std::mutex> lock(InstanceMutex());
  std::unique_ptr<ThreadRegistry>& holder = InstanceHolder();
  // Checked again under the lock: of two threads that both saw no instance, the second finds the
  // first one's registry here.
  if (!holder) {
    holder = std::make_unique<ThreadRegistry>(Key{});
    instance.store(holder.get());
  }
  return holder.get();
}

ThreadRegistry* ThreadRegistry::Get() {
  return instance.load();
}

ThreadRegistry::ThreadRegistry(Key) : m_creatorThreadId(GetCurrentThreadId()) {}

ThreadRegistry::~ThreadRegistry() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    DeleteRetiredLocked();
  }
  // Cleared only if it still names this object; after StopAllAndDestroy it is null or names a
  // newer registry, which must stay.
  ThreadRegistry* self = this;
  instance.compare_exchange_strong(self, nullptr);
}

void ThreadRegistry::DeleteRetiredLocked() {
  if (m_retired) {
    // A retired thread has left Unregister and sets its event without this lock.
    m_retired->Wait();
    m_retired.reset();
  }
}

bool ThreadRegistry::Register(Thread* thread) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Holes are reused first, so the count grows only when the used range has none: with slots 0 and
  // 2 taken, the next thread gets slot 1 and the count stays 3.
  for (int i = 0; i < m_count; ++i) {
    if (m_slots[i] == nullptr) {
      m_slots[i] = thread;
      return true;
    }
  }
  if (m_count == kSlotCount) {
    return false;
  }
  m_slots[m_count++] = thread;
  DeleteRetiredLocked();
  return true;
}

void ThreadRegistry::Unregister(Thread* thread, bool auto_delete,
                                platform::ManualResetEvent& finished) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The ending thread cannot delete its own object, whose destructor joins it, so it parks the
  // object here after deleting the previous one. Waiting for itself would never end, as its event
  // is set only at the end of this method.
  if (auto_delete && thread != m_retired.get()) {
    DeleteRetiredLocked();
    m_retired.reset(thread);
  }
  for (int i = 0; i < m_count; ++i) {
    if (m_slots[i] == thread) {
      m_slots[i] = nullptr;
      // Shrinks by one slot at most: if slot 1 of three empties first and slot 2 next, the count
      // becomes 2 and slot 1 remains a hole.
      if (i == m_count - 1) {
        --m_count;
      }
      break;
    }
  }
  finished.Set();
}

void ThreadRegistry::DeleteRetiredThread() {
  std::lock_guard<std::mutex> lock(m_mutex);
  DeleteRetiredLocked();
}

bool ThreadRegistry::AnyOtherThreadRunning(uint32_t caller) {
  // Under the lock a registered thread has not unregistered yet, so its object is alive.
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int i = 0; i < m_count; ++i) {
    Thread* thread = m_slots[i];
    if (thread != nullptr && thread->GetThreadId() != caller && !thread->IsFinished()) {
      return true;
    }
  }
  return false;
}

void ThreadRegistry::StopAllAndDestroy() {
  const uint32_t caller = GetCurrentThreadId();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_count; ++i) {
      Thread* thread = m_slots[i];
      if (thread == nullptr || thread->GetThreadId() == caller) {
        continue;  // waiting for ourselves would never end
      }
      if (auto* worker = dynamic_cast<WorkerThread*>(thread)) {
        worker->RequestStopState();
      }
      // Runs with m_mutex held, so an override must not call a registry method that locks it.
      thread->RequestStop();
    }
  }
  while (AnyOtherThreadRunning(caller)) {
    SleepMs(kStopPollMs);
  }

  // Declared outside the block so that the destructor runs after InstanceMutex is released.
  std::unique_ptr<ThreadRegistry> doomed;
  {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    std::unique_ptr<ThreadRegistry>& holder = InstanceHolder();
    if (holder.get() == this) {
      instance.store(nullptr);
      doomed = std::move(holder);
    }
  }
  // doomed goes here, and with it this object.
}

int ThreadRegistry::GetCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_count;
}

Thread* ThreadRegistry::GetSlot(int index) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return index >= 0 && index < kSlotCount ? m_slots[index] : nullptr;
}

Thread* ThreadRegistry::GetRetiredThread() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_retired.get();
}

uint32_t ThreadRegistry::GetCurrentThreadId() {
  return platform::CurrentThreadId();
}

void ThreadRegistry::SleepMs(uint32_t milliseconds) {
  platform::SleepMilliseconds(milliseconds);
}

void ThreadRegistry::Yield() {
  platform::YieldTimeSlice();
}

bool ThreadRegistry::GetProcessAffinityMask(uint64_t* process_mask, uint64_t* system_mask) {
  return platform::GetProcessAffinityMask(process_mask, system_mask);
}

bool ThreadRegistry::SetCurrentThreadAffinityMask(uint32_t mask) {
  return platform::SetCurrentThreadAffinityMask(mask);
}

bool ThreadRegistry::SetCurrentThreadIdealProcessor(uint32_t processor) {
  return platform::SetCurrentThreadIdealProcessor(processor);
}

}  // namespace orvyn::foundation
