/*
 * Implements the launcher's closing flag, its sleeping lock and its single peer-link state.
 * SetClosing takes the same mutex that LockProgramStarts hands out, so a thread already holding
 * that lock must not call it.
 */
#include "launcher/core/peer_link_state.h"

#include "suite/timeline/timeline.h"

namespace orvyn::launcher {
namespace {

std::atomic<int32_t> g_closing{0};
std::mutex g_programStarts;

}  // namespace

void SpinLock::lock() noexcept {
  // Only the caller that raises the count from 0 owns the lock.
  while (m_count.fetch_add(1) != 0) {
    m_count.fetch_sub(1);
    m_sleeper.SleepMs(1);
  }
}

void SpinLock::unlock() noexcept {
  m_count.fetch_sub(1);
}

PeerLinkState& PeerLinkState::Instance() {
  static PeerLinkState state;
  return state;
}

bool IsClosing() noexcept {
  int32_t expected = 0;
  // A compare-exchange of 0 with 0: a full barrier whatever the flag holds.
  return !g_closing.compare_exchange_strong(expected, 0) && expected == 1;
}

void SetClosing(bool closing) noexcept {
  const std::unique_lock<std::mutex> starts = LockProgramStarts();
  // The exchange yields the old flag, so the event is recorded only on the change from 0 to 1.
  if (g_closing.exchange(closing ? 1 : 0) == 0 && closing)
    suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "closing");
}

std::unique_lock<std::mutex> LockProgramStarts() {
  return std::unique_lock<std::mutex>(g_programStarts);
}

}  // namespace orvyn::launcher
