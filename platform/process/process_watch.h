#pragma once
// Watching a process that is not this one's child for its end (a process handle waited on with no
// time): the watch holds the process itself, so a later process that takes its number is never
// mistaken for it, and a process that ended but was not yet reaped counts as ended.
#include <cstdint>

#include "platform/process/process.h"

namespace orvyn::platform {

class ProcessWatch {
 public:
  ProcessWatch() = default;
  // Watches the process with that id; watches nothing when it cannot (it is already gone, or
  // the id is not a process's).
  explicit ProcessWatch(ProcessId id);
  ~ProcessWatch();
  ProcessWatch(ProcessWatch&& other) noexcept;
  ProcessWatch& operator=(ProcessWatch&& other) noexcept;
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  bool IsWatching() const { return m_handle != kNone; }
  // True once the watched process has ended; false while it runs or when nothing is watched.
  bool HasEnded() const;

 private:
  static constexpr intptr_t kNone = -1;
  // A pidfd on Linux, a process handle on Windows.
  intptr_t m_handle = kNone;
};

// True when no process has the id, or the one that has it has ended (even if not reaped yet);
// false while it runs, and when that cannot be told.
bool ProcessHasEnded(ProcessId id);

}  // namespace orvyn::platform
