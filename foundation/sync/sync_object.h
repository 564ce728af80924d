#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace orvyn::foundation {

// Shared/exclusive lock of two announce counts and a re-entrant mutex. Waiting is a yield
// loop, never a kernel wait, except that exclusive candidates queue on the mutex among
// themselves. A shared holder must not enter the exclusive side and vice versa; an
// exclusive holder may enter the exclusive side again and leaves it as many times.
class SyncObject {
 public:
  SyncObject() = default;
  virtual ~SyncObject() = default;

  SyncObject(const SyncObject&) = delete;
  SyncObject& operator=(const SyncObject&) = delete;

  void EnterShared();
  bool TryEnterShared();
  void LeaveShared();

  void EnterExclusive();
  // One attempt at the announce step; once it passes, waits for the mutex like
  // EnterExclusive. False at once while shared holders are present.
  bool TryEnterExclusive();
  void LeaveExclusive();

  bool IsLocked() const;

 private:
  std::atomic<int32_t> m_sharedCount{0};
  std::atomic<int32_t> m_exclusiveCount{0};
  std::recursive_mutex m_criticalSection;
};

}  // namespace orvyn::foundation
