/*
 * Forwards sleeping, yielding and thread id queries to static functions of ThreadRegistry, which
 * need no registry instance.
 */
#include "foundation/threads/thread_calls.h"

#include "foundation/threads/thread_registry.h"

namespace orvyn::foundation {

void SleepMs(uint32_t milliseconds) {
  ThreadRegistry::SleepMs(milliseconds);
}

void YieldThread() {
  ThreadRegistry::Yield();
}

uint32_t QueryCurrentThreadId() {
  return ThreadRegistry::GetCurrentThreadId();
}

}  // namespace orvyn::foundation
