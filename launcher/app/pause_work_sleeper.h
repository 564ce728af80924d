#pragma once
// A sleeper that lends one pause to a piece of work: the next sleep of the thread that handed the
// work over runs it first and then sleeps only what is left of the pause, so the pause lasts as
// long as it would have (longer only when the work does). Sleeps of other threads are plain ones.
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

  // The calling thread's next sleep runs `work`; replaces work not run yet.
  void RunInNextPause(std::function<void()> work);
  // Drops the work if no pause has run it; whether it ran.
  bool Withdraw();
  void SleepMs(uint32_t milliseconds) override;

 private:
  std::function<void()> TakeWork();

  const platform::Clock& m_clock;
  platform::Sleeper& m_sleeper;
  std::atomic<bool> m_pending{false};
  std::mutex m_lock;
  std::function<void()> m_work;
  std::thread::id m_thread;
  bool m_ran = false;
};

}  // namespace orvyn::launcher
