/*
 * Windows side of the observed-priority helpers: levels pass through unchanged, and a new thread
 * gets the process's affinity, not its maker's.
 */
#include "platform/threads/tests/observed_priority.h"

#include <windows.h>

namespace orvyn::platform {

int ObservedPriorityOfThisThread() {
  return ::GetThreadPriority(::GetCurrentThread());
}

int ObservedPriorityFor(int windowsPriority) {
  return windowsPriority;
}

bool NewThreadsInheritAffinity() {
  return false;
}

}  // namespace orvyn::platform
