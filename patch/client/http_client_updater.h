#pragma once
// The thread that pumps the patch client's HTTP session: every request callback runs on it. While
// requests are active it waits between passes for their next event (at most 10 ms); while the
// session is idle it rests 100 ms.

#include <atomic>

#include "foundation/threads/worker_thread.h"
#include "net/http/http_session.h"

namespace orvyn::patch {

class HttpClientUpdater : public foundation::WorkerThread {
 public:
  static constexpr std::uint32_t REST_SLICE_MS = 10;

  HttpClientUpdater();
  ~HttpClientUpdater() override;

  void SetSession(net::HttpSession* session) { m_session.store(session); }
  // The pause the last pass asked for: 100 while the session was idle, else 0.
  std::uint32_t GetStepInterval() const { return m_stepInterval.load(); }

 protected:
  std::int32_t Step() override;

 private:
  std::atomic<net::HttpSession*> m_session{nullptr};
  std::atomic<std::uint32_t> m_stepInterval{0};
};

}  // namespace orvyn::patch
