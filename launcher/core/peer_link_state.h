#pragma once
// The launcher's process-wide state of its two peer links and its closing flag. The updater's
// window, outstanding pings and last reply are guarded by spin lock A; the character-creation
// client's by spin lock B. Neither lock is ever held across a box or a send to another process.
// The fields are atomic as well, so a look without the lock (a timer's first test) is never a
// torn read; the lock keeps the updates that belong together together.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/core/clock.h"
#include "platform/ui/messages.h"

namespace orvyn::launcher {

// An atomic counter: acquiring adds 1 and, when it was not free, takes the 1 back, sleeps 1 ms and
// tries again. Satisfies BasicLockable, for std::lock_guard.
class SpinLock {
 public:
  explicit SpinLock(platform::Sleeper& sleeper = platform::DefaultSystemSleeper()) noexcept
      : m_sleeper(sleeper) {}
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void lock() noexcept;
  void unlock() noexcept;

 private:
  std::atomic<int32_t> m_count{0};
  platform::Sleeper& m_sleeper;
};

// An updater not heard from for longer than this (no hello, no heartbeat answer) is given up.
inline constexpr uint32_t UPDATER_SILENCE_LIMIT_MS = 10000;

struct PeerLinkState {
  // The process's one state.
  static PeerLinkState& Instance();

  // A: the updater's link window (registered by its hello), pings not yet answered, and the tick
  // of its last hello or heartbeat answer.
  SpinLock updaterLock;
  std::atomic<platform::WindowHandle> updaterWindow{platform::NULL_WINDOW};
  std::atomic<int32_t> updaterPings{0};
  std::atomic<uint32_t> updaterLastReply{0};

  // B: the character-creation client's link window, its pings and the tick of its start,
  // registration or last heartbeat answer.
  SpinLock gameLock;
  std::atomic<platform::WindowHandle> gameWindow{platform::NULL_WINDOW};
  std::atomic<int32_t> gamePings{0};
  std::atomic<uint32_t> gameLastReply{0};

  // The processes the launcher started: only they may speak as the updater or the client.
  std::atomic<pid_t> updaterProcessId{0};
  std::atomic<pid_t> gameProcessId{0};
};

// The closing flag: 0 from the window's creation, 1 once the launcher closes, never back.
bool IsClosing() noexcept;
// Waits for a program start under way (below): a program either started before the close began,
// and hears of it, or never.
void SetClosing(bool closing) noexcept;

// Held around a program start and its last look at the closing flag (and at the worker's exit,
// which takes it too), so the launcher's end and a start never cross.
std::unique_lock<std::mutex> LockProgramStarts();

}  // namespace orvyn::launcher
