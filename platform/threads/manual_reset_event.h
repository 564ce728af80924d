#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvyn::platform {

// An unnamed manual-reset event: once set, every wait passes until it is reset.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initially_set);

    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    void Wait();
    // True when the event was set within the timeout (0 only tests it).
    bool WaitFor(uint32_t milliseconds);
    bool IsSet();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
};

}  // namespace orvyn::platform
