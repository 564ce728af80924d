#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/threads/thread.h"

namespace orvyn::foundation {

// Run states of a WorkerThread.
enum WorkerThreadState : int32_t {
  THREAD_IDLE = 0,            // constructed or restarted; a run may begin
  THREAD_RUNNING = 1,         // Init succeeded and the Step loop is running
  THREAD_STOP_REQUESTED = 2,  // another thread asked the loop to end
  THREAD_FINISHED = 3,        // the run is over, or was never allowed to begin
};

// The common shape of the suite's workers: Init, a loop of Step calls, Exit, and an atomic
// run state through which other threads stop the loop between two steps.
class WorkerThread : public Thread {
 public:
  static constexpr size_t kMaxNameLength = 27;
  using Sleeper = void (*)(uint32_t milliseconds);

  // A name longer than 27 bytes is cut there (never inside a UTF-8 sequence). Creates the
  // thread registry when there is none.
  WorkerThread(bool sleep_between_steps, const char* name, uint32_t interval_ms);
  // A worker still running is stopped first, so the loop never calls into a half-destroyed
  // object.
  ~WorkerThread() override;

  // Records the stack size and priority for Restart and starts a thread; the state is left
  // alone, so a finished worker runs a body that ends at once. True when a thread was created.
  bool Start(uint32_t stack_size, int priority);
  // Asks the loop to end, waits for the body to return, then marks the worker finished.
  bool Stop();
  // Waits, without asking the loop to end, until the body returns by itself.
  bool Join();
  // Stop, then a new run from THREAD_IDLE with the recorded stack size and priority.
  bool Restart();

  void Run() override;

  int32_t GetState() const { return m_state.load(); }
  const char* GetName() const { return m_name; }
  bool GetSleepBetweenSteps() const { return m_sleepBetweenSteps; }
  uint32_t GetInterval() const { return m_intervalMs; }
  uint32_t GetStackSize() const { return m_stackSize; }
  int GetPriority() const { return m_priority; }

  // Moves THREAD_IDLE or THREAD_RUNNING to THREAD_STOP_REQUESTED; any other state stays.
  void RequestStopState();

  // Replaces the sleep between steps (tests).
  void SetSleeper(Sleeper sleeper) { m_sleeper = sleeper; }

 protected:
  // All three run on the worker's own thread. Init returning false ends the run without
  // Exit; Step returning non-zero ends the loop; Exit runs once after any loop.
  virtual bool Init();
  virtual int32_t Step();
  virtual void Exit();

 private:
  char m_name[kMaxNameLength + 1] = {};
  std::atomic<int32_t> m_state{THREAD_IDLE};
  const bool m_sleepBetweenSteps;
  uint32_t m_stackSize = 0;
  int m_priority = 0;
  const uint32_t m_intervalMs;
  Sleeper m_sleeper;
};

}  // namespace orvyn::foundation
