#pragma once
// A program held still at a moment of its own, found by looking at what it left
// on the disk or in the timeline while it stops at each of its system calls.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace orvyn::testsupport {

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

  // Lets the process run until one of its threads stands in a call on a file whose path `named`
  // takes (the call's first argument that file's descriptor, as in every read and write): that
  // thread, held there; none when the process ended or the bound passed first.
  std::optional<pid_t> RunUntilACallOn(const std::function<bool(const std::string&)>& named,
                                       uint32_t boundMs);

  // Runs `step` on a thread of its own while the held thread stays where it stands and every
  // other one goes on freely, so the process answers whatever the step asks of it. After it only
  // the end of this object lets the held thread go.
  void HoldWhile(pid_t held, const std::function<void()>& step);

 private:
  std::optional<pid_t> RunUntilAt(const std::function<bool(pid_t)>& caught, uint32_t boundMs);

  pid_t m_pid;
  std::set<pid_t> m_tasks;
};

}  // namespace orvyn::testsupport
