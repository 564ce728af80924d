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
  // Which threads stop at their calls. A program's first thread runs its windows: left free, it
  // starts up and paints as fast as it would untraced, and a look at the screen never waits on
  // the tracer; the threads it starts (the task, the install) stop at every call.
  enum class Stepped { EveryThread, AllButTheFirst };

  explicit TracedProcess(pid_t pid, Stepped stepped = Stepped::EveryThread);
  // Every thread is let go, or collected once it has ended (a killed process's threads are
  // reported here before their process can end).
  ~TracedProcess();
  TracedProcess(const TracedProcess&) = delete;
  TracedProcess& operator=(const TracedProcess&) = delete;

  bool Traced() const { return !m_tasks.empty(); }

  // Lets the process run until `caught` holds at a stop of one of its stepped threads (true; that
  // thread stands still there, and every other stepped one at its next call) or it has ended or
  // the bound passed (false).
  bool RunUntil(const std::function<bool()>& caught, uint32_t boundMs);

  // Lets the process run until one of its stepped threads enters a call on a file whose path
  // `named` takes (a call that names the file by its descriptor first, as every read, write, stat
  // and close does): that thread, held before the call; none when the process ended or the bound
  // passed first. Only entries count: at a call's exit its descriptor may already name another
  // file, and a call of another kind may take the same number as something else.
  std::optional<pid_t> RunUntilACallOn(const std::function<bool(const std::string&)>& named,
                                       uint32_t boundMs);

  // Runs `step` on a thread of its own while the held thread stays where it stands and every
  // other one goes on freely, so the process answers whatever the step asks of it. After it only
  // the end of this object lets the held thread go.
  void HoldWhile(pid_t held, const std::function<void()>& step);

  // Runs `step` on a thread of its own while every stepped thread stays where it stands (a thread
  // it starts meanwhile too); a free first thread goes on and answers whatever the step asks of
  // it. After it only the end of this object lets the threads go.
  void HoldStillWhile(const std::function<void()>& step);

 private:
  void HoldWhileGoing(const std::function<bool(pid_t)>& goesOn, const std::function<void()>& step);
  std::optional<pid_t> RunUntilAt(const std::function<bool(pid_t)>& caught, uint32_t boundMs);

  bool Free(pid_t task) const { return m_stepped == Stepped::AllButTheFirst && task == m_pid; }

  pid_t m_pid;
  Stepped m_stepped;
  std::set<pid_t> m_tasks;
};

}  // namespace orvyn::testsupport
