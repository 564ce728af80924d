#pragma once
// One helper thread that runs its owner's tasks one at a time, so the owner's own thread never
// waits for slow work (a flush, a hash) it can check on later.
//
// At most one task waits: a task posted while another still waits replaces it. That fits the two
// ways owners use it: they post snapshots of their state, where the newest covers every older
// one, or they Drain before each post.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvyn::foundation {

class SerialWorker {
 public:
  using Task = std::function<void()>;

  SerialWorker();
  // Runs a task that still waits, then ends the thread.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Hands the task over without waiting for it; an empty task is ignored.
  void Post(Task task);
  // Returns once no task waits or runs; what the tasks did is then visible to the caller.
  void Drain();
  bool IsIdle() const;

 private:
  void Loop();

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  Task m_waiting;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_thread;  // last: started once everything it touches exists
};

}  // namespace orvyn::foundation
