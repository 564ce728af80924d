#pragma once
// What a thread sees of its own priority and affinity, as each system shows it.

namespace orvyn::platform {

// The calling thread's priority in the system's own terms (a nice value on Linux, a level on
// Windows).
int ObservedPriorityOfThisThread();
// What ObservedPriorityOfThisThread reads in a thread given the Windows level.
int ObservedPriorityFor(int windowsPriority);
// Whether a thread starts with the affinity of the thread that made it (else the process's).
bool NewThreadsInheritAffinity();

}  // namespace orvyn::platform
