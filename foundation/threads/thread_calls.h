#pragma once

#include <cstdint>

namespace orvyn::foundation {

// Sleeps the calling thread; 0 gives up the time slice. A signal does not cut it short.
void SleepMs(uint32_t milliseconds);
// Gives up the time slice; the caller stays runnable.
void YieldThread();
// The calling thread's id, as Thread::Start reports ids.
uint32_t QueryCurrentThreadId();

}  // namespace orvyn::foundation
