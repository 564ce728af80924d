/*
 * Drives another process through ptrace so that a caller can inspect it while its threads stand at
 * stops. The constructor seizes the threads into m_tasks; RunUntilAt walks that set, collects each
 * stop with waitpid, asks a predicate and resumes the thread, and the public run methods only
 * supply the predicate. HoldWhileGoing leaves chosen threads stopped while a step runs on a helper
 * thread. The kernel ties a traced thread to the thread that seized it, so construction, runs,
 * holds and destruction belong on one thread.
 */
#include "testsupport/traced_process_posix.h"

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace orvyn::testsupport {
namespace {

namespace fs = std::filesystem;

// The threads of a process (its id alone once it is gone).
std::vector<pid_t> TasksOf(pid_t pid) {
  std::vector<pid_t> tasks;
  // With an error code the iterator does not throw: a folder that cannot be opened gives an empty
  // list.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    tasks.push_back(static_cast<pid_t>(std::stol(entry.path().filename())));
  return tasks;
}

// The calls whose first argument is the descriptor of the file they act on.
bool TakesAFileFirst(uint64_t call) {
  // A call left out here is not looked up at all, since its first argument may be a plain number:
  // getpriority with 5 would otherwise pass for a call on descriptor 5.
  switch (call) {
    case SYS_read:
    case SYS_write:
    case SYS_pread64:
    case SYS_pwrite64:
    case SYS_readv:
    case SYS_writev:
    case SYS_preadv:
    case SYS_pwritev:
    case SYS_lseek:
    case SYS_fstat:
    case SYS_newfstatat:  // the C library's fstat, with an empty path
    case SYS_statx:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_fadvise64:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_flock:
    case SYS_fcntl:
    case SYS_close:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<pid_t> ChildOf(pid_t parent, const std::string& namePrefix) {
  for (pid_t task : TasksOf(parent)) {
    // The kernel lists children under the thread that started them, so the lists of all the
    // parent's threads are read.
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(task) +
                           "/children");
    for (pid_t child = 0; children >> child;) {
      std::error_code error;
      const fs::path exe = fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
      // Searching backwards from position 0 can match only there, which makes this a starts-with
      // test. A link that cannot be read, as for a child already gone, is passed over.
      if (!error && exe.filename().string().rfind(namePrefix, 0) == 0)
        return child;
    }
  }
  return std::nullopt;
}

TracedProcess::TracedProcess(pid_t pid, Stepped stepped) : m_pid(pid), m_stepped(stepped) {
  // Threads started while the list is read are taken on the next reading.
  for (bool more = true; more;) {
    // Passes repeat until one adds no thread. A refused seize does not count as progress, so it
    // cannot keep the loop going.
    more = false;
    for (pid_t task : TasksOf(pid)) {
      if (m_tasks.count(task) != 0)
        continue;
      // Seizing does not stop a thread, hence the interrupt after it. The options mark system-call
      // stops with bit 0x80, attach threads started later by themselves, and kill the process
      // should the tracer end first.
      if (::ptrace(PTRACE_SEIZE, task, nullptr,
                   PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL) != 0)
        continue;
      ::ptrace(PTRACE_INTERRUPT, task, nullptr, nullptr);
      m_tasks.insert(task);
      more = true;
    }
  }
}

TracedProcess::~TracedProcess() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (pid_t task : m_tasks) {
    // Detaching works only on a stopped thread. One that still runs is interrupted and polled
    // until it reports a stop, or its end. The ten seconds are shared by all threads, not granted
    // to each.
    if (::ptrace(PTRACE_DETACH, task, nullptr, nullptr) == 0)
      continue;
    ::ptrace(PTRACE_INTERRUPT, task, nullptr, nullptr);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t got = ::waitpid(task, &status, __WALL | WNOHANG);
      if (got < 0 || (got > 0 && (WIFEXITED(status) || WIFSIGNALED(status))) ||
          (got > 0 && ::ptrace(PTRACE_DETACH, task, nullptr, nullptr) == 0))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

bool TracedProcess::RunUntil(const std::function<bool()>& caught, uint32_t boundMs) {
  return RunUntilAt([&](pid_t) { return caught(); }, boundMs).has_value();
}

std::optional<pid_t> TracedProcess::RunUntilACallOn(
    const std::function<bool(const std::string&)>& named, uint32_t boundMs) {
  const std::string folder = "/proc/" + std::to_string(m_pid) + "/fd/";
  return RunUntilAt(
      [&](pid_t task) {
        __ptrace_syscall_info call{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, task, sizeof call, &call) <= 0 ||
            call.op != PTRACE_SYSCALL_INFO_ENTRY || !TakesAFileFirst(call.entry.nr))
          return false;
        std::error_code error;
        // The link is read at the entry, while the descriptor still names the file even for a
        // close. The cast keeps the low 32 bits as a signed number: newfstatat with AT_FDCWD gives
        // -100, no such link exists, and the call is passed over.
        const fs::path file =
            fs::read_symlink(folder + std::to_string(static_cast<int>(call.entry.args[0])), error);
        return !error && named(file.string());
      },
      boundMs);
}

void TracedProcess::HoldWhile(pid_t held, const std::function<void()>& step) {
  HoldWhileGoing([held](pid_t task) { return task != held; }, step);
}

void TracedProcess::HoldStillWhile(const std::function<void()>& step) {
  HoldWhileGoing([this](pid_t task) { return Free(task); }, step);
}

void TracedProcess::HoldWhileGoing(const std::function<bool(pid_t)>& goesOn,
                                   const std::function<void()>& step) {
  // The step gets its own thread because this one must keep making the ptrace calls; the flag
  // tells the loop when to stop.
  std::atomic<bool> done{false};
  std::thread stepping([&] {
    step();
    done.store(true);
  });
  // The calls are made from this thread, the one the threads are traced from.
  while (!done.load()) {
    bool stopped = false;
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
      int status = 0;
      // One that stands is not waited for: it stays stopped at the stop it comes to next.
      const pid_t task = goesOn(*it) ? ::waitpid(*it, &status, __WALL | WNOHANG) : 0;
      // Zero means either nothing to report or a thread that is to stand. The latter's stop stays
      // uncollected, and without a resume it goes no further.
      if (task == 0) {
        ++it;
        continue;
      }
      if (task < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
        it = m_tasks.erase(it);
        continue;
      }
      stopped = true;
      int deliver = 0;
      // The high bits carry the ptrace event. A SIGTERM on its way has event 0 and stop signal 15,
      // so 15 is passed on; a system-call stop has event 0 and 0x85 (SIGTRAP with 0x80), so
      // nothing is delivered.
      const int event = status >> 16;
      if (event == PTRACE_EVENT_CLONE) {
        unsigned long child = 0;
        if (::ptrace(PTRACE_GETEVENTMSG, task, nullptr, &child) == 0)
          m_tasks.insert(static_cast<pid_t>(child));
      } else if (event == 0 && WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        deliver = WSTOPSIG(status);
      }
      ::ptrace(PTRACE_CONT, task, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
      it = m_tasks.upper_bound(task);
    }
    if (!stopped)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  stepping.join();
}

std::optional<pid_t> TracedProcess::RunUntilAt(const std::function<bool(pid_t)>& caught,
                                               uint32_t boundMs) {
  // Returning on a catch skips the resume, which is what holds the thread. A later run does not
  // free it either, because only a newly reported stop leads to a resume.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!m_tasks.empty() && std::chrono::steady_clock::now() < deadline) {
    bool stopped = false;
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
      int status = 0;
      // Each thread is asked for by id, so other children of the test are not collected by
      // accident; __WALL includes threads made by clone.
      const pid_t task = ::waitpid(*it, &status, __WALL | WNOHANG);
      if (task == 0) {
        ++it;
        continue;
      }
      // Ended threads leave the set; once it is empty the loop ends before its bound.
      if (task < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
        it = m_tasks.erase(it);
        continue;
      }
      stopped = true;
      // The look comes before the resume, so the thread cannot move on meanwhile. A free thread is
      // not asked about, and it is resumed without stops at its calls.
      if (!Free(task) && caught(task))
        return task;
      int deliver = 0;
      const int event = status >> 16;
      if (event == PTRACE_EVENT_CLONE) {
        unsigned long child = 0;
        if (::ptrace(PTRACE_GETEVENTMSG, task, nullptr, &child) == 0)
          m_tasks.insert(static_cast<pid_t>(child));
      } else if (event == 0 && WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        deliver = WSTOPSIG(status);  // a signal on its way to the process goes on to it
      }
      ::ptrace(Free(task) ? PTRACE_CONT : PTRACE_SYSCALL, task, nullptr,
               reinterpret_cast<void*>(static_cast<long>(deliver)));
      // A thread taken on above is met on the next walk.
      it = m_tasks.upper_bound(task);
    }
    // Sleeps only after a walk that found no stop, so a busy process is not slowed by it.
    if (!stopped)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return std::nullopt;
}

}  // namespace orvyn::testsupport
