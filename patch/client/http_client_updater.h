#pragma once
// The thread that pumps the patch client's HTTP session: every request callback runs on it. While
// requests are active it waits between passes for their next event (at most 10 ms); while the
// session is idle it rests the session's idle pause (100 ms) in one wait, which a queued event or a
// stop ends at once; without a session it waits for one, or for a stop.

#include <atomic>
#include <cstdint>

#include "foundation/threads/worker_thread.h"
#include "net/http/http_session.h"
#include "platform/threads/manual_reset_event.h"

namespace orvyn::patch {

class HttpClientUpdater : public foundation::WorkerThread {
 public:
  HttpClientUpdater();
  ~HttpClientUpdater() override;

  // The session must outlive every run of the thread that pumps it.
  void SetSession(net::HttpSession* session);
  // The pause the last pass asked for: the session's idle pause while it was idle, else 0.
  std::uint32_t GetStepInterval() const { return m_stepInterval.load(); }
  // How many times the thread has gone to wait, between passes or for a session: each wait ends in
  // one wake-up.
  std::uint64_t GetWaitCount() const { return m_waits.load(); }

  // Also wakes the thread, so that a stop never waits for the rest in progress to run out.
  void RequestStop() override;

 protected:
  std::int32_t Step() override;

 private:
  std::atomic<net::HttpSession*> m_session{nullptr};
  std::atomic<std::uint32_t> m_stepInterval{0};
  std::atomic<std::uint64_t> m_waits{0};
  platform::ManualResetEvent m_sessionOrStop{false};  // ends the wait for a session
};

}  // namespace orvyn::patch
