/*
 * Passes a stored callable from RunInNextPause to SleepMs through TakeWork, which moves it out
 * under the lock so that it runs at most once. The work itself runs with the lock released, so it
 * may sleep through this object again. Withdraw ends the offer.
 */
#include "launcher/app/pause_work_sleeper.h"

#include <utility>

namespace orvyn::launcher {

PauseWorkSleeper::PauseWorkSleeper(const platform::Clock& clock, platform::Sleeper& sleeper)
    : m_clock(clock), m_sleeper(sleeper) {}

void PauseWorkSleeper::RunInNextPause(std::function<void()> work, uint32_t minimumMs) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_work = std::move(work);
  m_minimumMs = minimumMs;
  m_thread = std::this_thread::get_id();
  m_ran = false;
  m_pending = static_cast<bool>(m_work);
}

bool PauseWorkSleeper::Withdraw() {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_work = nullptr;
  m_pending = false;
  return m_ran;
}

std::function<void()> PauseWorkSleeper::TakeWork(uint32_t milliseconds) {
  // Spares sleeps with no work waiting the lock; the conditions are checked again under it.
  if (!m_pending.load())
    return nullptr;
  const std::lock_guard<std::mutex> lock(m_lock);
  if (!m_work || m_thread != std::this_thread::get_id() || milliseconds < m_minimumMs)
    return nullptr;
  m_pending = false;
  m_ran = true;
  return std::exchange(m_work, nullptr);
}

void PauseWorkSleeper::SleepMs(uint32_t milliseconds) {
  const std::function<void()> work = TakeWork(milliseconds);
  if (!work) {
    m_sleeper.SleepMs(milliseconds);
    return;
  }
  const uint64_t began = m_clock.MicrosecondCounter();
  work();
  // Whole milliseconds, rounded down: in a 500 ms pause, work of 120.9 ms counts as 120 and leaves
  // 380 to sleep.
  const uint64_t spentMs = (m_clock.MicrosecondCounter() - began) / 1000u;
  if (spentMs < milliseconds)
    m_sleeper.SleepMs(static_cast<uint32_t>(milliseconds - spentMs));
}

}  // namespace orvyn::launcher
