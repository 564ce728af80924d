#include "foundation/sync/sync_object.h"

#include <thread>

namespace orvyn::foundation {

namespace {

// One side raises its own count, then reads the other side's; when that is not 0 it withdraws.
// Both steps are sequentially consistent, so the two sides can never both see the other's count
// as 0.
bool Announce(std::atomic<int32_t>& own, const std::atomic<int32_t>& other) {
  own.fetch_add(1, std::memory_order_seq_cst);
  if (other.load(std::memory_order_seq_cst) == 0) {
    return true;
  }
  own.fetch_sub(1, std::memory_order_seq_cst);
  return false;
}

}  // namespace

void SyncObject::EnterShared() {
  while (!Announce(m_sharedCount, m_exclusiveCount)) {
    std::this_thread::yield();
  }
}

bool SyncObject::TryEnterShared() {
  return Announce(m_sharedCount, m_exclusiveCount);
}

void SyncObject::LeaveShared() {
  m_sharedCount.fetch_sub(1, std::memory_order_seq_cst);
}

void SyncObject::EnterExclusive() {
  while (!Announce(m_exclusiveCount, m_sharedCount)) {
    std::this_thread::yield();
  }
  m_criticalSection.lock();
}

bool SyncObject::TryEnterExclusive() {
  if (!Announce(m_exclusiveCount, m_sharedCount)) {
    return false;
  }
  m_criticalSection.lock();
  return true;
}

void SyncObject::LeaveExclusive() {
  m_criticalSection.unlock();
  m_exclusiveCount.fetch_sub(1, std::memory_order_seq_cst);
}

bool SyncObject::IsLocked() const {
  return m_sharedCount.load(std::memory_order_seq_cst) != 0 ||
         m_exclusiveCount.load(std::memory_order_seq_cst) != 0;
}

}  // namespace orvyn::foundation
