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
    while (!Announce(shared_count_, exclusive_count_)) {
        std::this_thread::yield();
    }
}

bool SyncObject::TryEnterShared() { return Announce(shared_count_, exclusive_count_); }

void SyncObject::LeaveShared() { shared_count_.fetch_sub(1, std::memory_order_seq_cst); }

void SyncObject::EnterExclusive() {
    while (!Announce(exclusive_count_, shared_count_)) {
        std::this_thread::yield();
    }
    critical_section_.lock();
}

bool SyncObject::TryEnterExclusive() {
    if (!Announce(exclusive_count_, shared_count_)) {
        return false;
    }
    critical_section_.lock();
    return true;
}

void SyncObject::LeaveExclusive() {
    critical_section_.unlock();
    exclusive_count_.fetch_sub(1, std::memory_order_seq_cst);
}

bool SyncObject::IsLocked() const {
    return shared_count_.load(std::memory_order_seq_cst) != 0 ||
           exclusive_count_.load(std::memory_order_seq_cst) != 0;
}

}  // namespace orvyn::foundation
