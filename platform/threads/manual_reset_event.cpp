#include "platform/threads/manual_reset_event.h"

#include <chrono>

namespace orvyn::platform {

ManualResetEvent::ManualResetEvent(bool initially_set) : set_(initially_set) {}

void ManualResetEvent::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    changed_.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

void ManualResetEvent::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
}

bool ManualResetEvent::WaitFor(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; });
}

bool ManualResetEvent::IsSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

}  // namespace orvyn::platform
