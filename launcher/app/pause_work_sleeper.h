#pragma once
// A sleeper that lends one pause to a piece of work: the first long enough sleep of the thread
// that handed the work over runs it first and then sleeps only what is left of the pause, so the
// pause lasts as long as it would have (longer only when the work does). Shorter sleeps and
// sleeps of other threads are plain ones.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/clock.h"

namespace orvyn::launcher {

class PauseWorkSleeper final : public platform::Sleeper {
 public:
  explicit PauseWorkSleeper(const platform::Clock& clock = platform::DefaultSystemClock(),
                            platform::Sleeper& sleeper = platform::DefaultSystemSleeper());

  // The calling thread's next sleep of at least `minimumMs` runs `work`; replaces work not run
  // yet.
  void RunInNextPause(std::function<void()> work, uint32_t minimumMs);
  // Drops the work if no pause has run it; whether it ran.
  bool Withdraw();
  void SleepMs(uint32_t milliseconds) override;

 private:
  std::function<void()> TakeWork(uint32_t milliseconds);

  const platform::Clock& m_clock;
  platform::Sleeper& m_sleeper;
  std::atomic<bool> m_pending{false};
  std::mutex m_lock;
  std::function<void()> m_work;
  std::thread::id m_thread;
  uint32_t m_minimumMs = 0;
  bool m_ran = false;
};

}  // namespace orvyn::launcher
