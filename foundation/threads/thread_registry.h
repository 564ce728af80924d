#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/threads/manual_reset_event.h"

namespace orvyn::foundation {

class Thread;

// The process-wide list of started threads, through which shutdown stops and waits for all
// of them. Slots 0 to count-1 form the used range, holes included.
class ThreadRegistry {
 public:
  static constexpr int kSlotCount = 512;

  // The registry, created on the first call (also when several threads race for it).
  static ThreadRegistry* Create();
  // The registry, or null while there is none.
  static ThreadRegistry* Get();

  ~ThreadRegistry();

  ThreadRegistry(const ThreadRegistry&) = delete;
  ThreadRegistry& operator=(const ThreadRegistry&) = delete;

  // False when all 512 slots are taken.
  bool Register(Thread* thread);
  // Called by the ending thread itself, which sets its finished event here: under the registry's
  // lock, so that a thread is always either registered or finished to StopAllAndDestroy. An
  // auto-delete thread becomes the retired one and is deleted later.
  void Unregister(Thread* thread, bool auto_delete, platform::ManualResetEvent& finished);
  // Asks every registered thread but the caller to stop (a worker through its run state,
  // as WorkerThread::Stop does), waits until they have ended, then destroys the registry.
  void StopAllAndDestroy();
  void DeleteRetiredThread();

  int GetCount();
  Thread* GetSlot(int index);
  Thread* GetRetiredThread();
  uint32_t GetCreatorThreadId() const { return m_creatorThreadId; }

  static uint32_t GetCurrentThreadId();
  static void SleepMs(uint32_t milliseconds);
  static void Yield();
  static bool GetProcessAffinityMask(uint64_t* process_mask, uint64_t* system_mask);
  static bool SetCurrentThreadAffinityMask(uint32_t mask);
  static bool SetCurrentThreadIdealProcessor(uint32_t processor);

  struct Key {
    explicit Key() = default;
  };
  explicit ThreadRegistry(Key);

 private:
  bool AnyOtherThreadRunning(uint32_t caller);
  void DeleteRetiredLocked();

  const uint32_t m_creatorThreadId;
  std::mutex m_mutex;
  std::array<Thread*, kSlotCount> m_slots{};
  std::unique_ptr<Thread> m_retired;
  int m_count = 0;
};

}  // namespace orvyn::foundation
