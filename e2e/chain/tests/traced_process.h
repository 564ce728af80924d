#pragma once
// A program of the chain held still at a moment of its own, found by looking at what it left
// on the disk or in the timeline while it stops at each of its system calls.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace orvyn::e2e {

// The child of the process that runs a program whose file name begins so; none meanwhile.
std::optional<pid_t> ChildOf(pid_t parent, const std::string& namePrefix);

// A process held at each of its system calls: every thread of it is traced from this thread and
// stops as it enters and leaves every call, and none goes on until a look at what the process
// left on the disk is done. A file changes only inside a call, so a moment that lasts a few calls
// is caught as surely on a busy machine as on an idle one, and the thread that made the change
// still stands there when the look finds it. (The chain's programs descend from the test, which
// the system lets trace them.)
class TracedProcess {
 public:
  explicit TracedProcess(pid_t pid);
  // Every thread is let go, or collected once it has ended (a killed process's threads are
  // reported here before their process can end).
  ~TracedProcess();
  TracedProcess(const TracedProcess&) = delete;
  TracedProcess& operator=(const TracedProcess&) = delete;

  bool Traced() const { return !m_tasks.empty(); }

  // Lets the process run until `caught` holds at a stop of one of its threads (true; that thread
  // stands still there, and every other one at its next call) or it has ended or the bound passed
  // (false).
  bool RunUntil(const std::function<bool()>& caught, uint32_t boundMs);

 private:
  std::set<pid_t> m_tasks;
};

}  // namespace orvyn::e2e
