#include "foundation/sync/sync_object.h"

#include <thread>

namespace orvyn::foundation {

// Each side raises its own count before reading the other one; both steps are sequentially
// consistent so the two sides can never both see the other's count as zero.
bool SyncObject::AnnounceShared() {
    shared_count_.fetch_add(1, std::memory_order_seq_cst);
    if (exclusive_count_.load(std::memory_order_seq_cst) == 0) {
        return true;
    }
    shared_count_.fetch_sub(1, std::memory_order_seq_cst);
    return false;
}

bool SyncObject::AnnounceExclusive() {
    exclusive_count_.fetch_add(1, std::memory_order_seq_cst);
    if (shared_count_.load(std::memory_order_seq_cst) == 0) {
        return true;
    }
    exclusive_count_.fetch_sub(1, std::memory_order_seq_cst);
    return false;
}

void SyncObject::EnterShared() {
    while (!AnnounceShared()) {
        std::this_thread::yield();
    }
}

bool SyncObject::TryEnterShared() { return AnnounceShared(); }

void SyncObject::LeaveShared() { shared_count_.fetch_sub(1, std::memory_order_seq_cst); }

void SyncObject::EnterExclusive() {
    while (!AnnounceExclusive()) {
        std::this_thread::yield();
    }
    critical_section_.lock();
}

bool SyncObject::TryEnterExclusive() {
    if (!AnnounceExclusive()) {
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
