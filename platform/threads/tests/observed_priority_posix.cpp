#include "platform/threads/tests/observed_priority.h"

#include <sys/resource.h>

#include "platform/threads/native_thread.h"
#include "platform/threads/scheduling.h"

namespace orvyn::platform {

int ObservedPriorityOfThisThread() {
  return ::getpriority(PRIO_PROCESS, 0);
}

// Without a way back from a nice value the thread is lowered by its scheduling class.
int ObservedPriorityFor(int windowsPriority) {
  return ChooseLoweringMethod() == LoweringMethod::kNice ? NiceFromThreadPriority(windowsPriority)
                                                         : 0;
}

bool NewThreadsInheritAffinity() {
  return true;
}

}  // namespace orvyn::platform
