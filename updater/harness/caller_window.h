#pragma once
// The caller's side of the updater's link, for tests and tools that play the launcher or the
// boot program: a message-only window on a thread of its own whose door takes the updater's
// reports (each answered 0, as the callers answer them) and keeps them in arrival order, and
// bounded sends of the caller's commands.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process.h"
#include "platform/ui/messages.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater::harness {

struct CallerReport {
  uint64_t type = 0;
  platform::WParam wParam = 0;
  RecordBytes record;
  platform::ProcessId sender = 0;
};

class CallerWindow {
 public:
  // Opens the window and its door under a class name made from this one (each window of the
  // process has its own); IsOpen tells whether that worked.
  explicit CallerWindow(std::string className = "ORVYNCallerHarness");
  ~CallerWindow();
  CallerWindow(const CallerWindow&) = delete;
  CallerWindow& operator=(const CallerWindow&) = delete;

  // Whether a report's sender is known when its wParam names no window: Linux tells every
  // frame's sender, Windows only that of a frame whose wParam names the sender's window.
  static bool KnowsSendersWithoutWindow();

  bool IsOpen() const { return m_window != platform::NULL_WINDOW; }
  platform::WindowHandle Handle() const { return m_window; }

  // A command to the updater's window as the caller sends it: wParam is this window (0 for the
  // heartbeat, as the launcher sends it). None when the updater is gone or did not take it in
  // time.
  std::optional<int64_t> Send(platform::WindowHandle updater, CallerLinkType type,
                              const RecordBytes& record = {});
  std::optional<int64_t> SendRaw(platform::WindowHandle updater, uint64_t type,
                                 platform::WParam wParam, const RecordBytes& record);

  // Plays the launcher's heartbeat: one to the updater window every period (real milliseconds)
  // until StopKeepingAlive or the end of this window. Their replies are taken but not kept as
  // reports; sends of the caller's commands never overlap them.
  void KeepAlive(platform::WindowHandle updater, uint32_t periodMs);
  void StopKeepingAlive();

  // The next report of the type not yet taken by an earlier call, waited for at most the time
  // (real milliseconds).
  std::optional<CallerReport> WaitFor(uint64_t type, uint32_t timeoutMs);
  // Every report so far, in arrival order.
  std::vector<CallerReport> Reports() const;
  size_t CountOf(uint64_t type) const;

 private:
  // 0 as the launcher sends it, where the system tells the updater the sender without it.
  platform::WParam HeartbeatWParam() const;
  void Serve(std::string className);

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<CallerReport> m_reports;
  std::map<uint64_t, size_t> m_taken;  // per type: how many WaitFor has handed out
  bool m_ready = false;
  platform::WindowHandle m_window = platform::NULL_WINDOW;
  std::thread m_thread;

  // One send at a time; a heartbeat reply that comes while a kept-alive heartbeat is out is its.
  std::mutex m_sendLock;
  std::atomic<bool> m_keepAliveOut{false};
  bool m_keepingAlive = false;  // under m_lock
  std::thread m_keepAlive;
};

}  // namespace orvyn::updater::harness
