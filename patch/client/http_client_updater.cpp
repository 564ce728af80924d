#include "patch/client/http_client_updater.h"

#include "foundation/errors/error_code_stack.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;

HttpClientUpdater::HttpClientUpdater() : foundation::WorkerThread(true, "HttpClientUpdater", 0) {}

HttpClientUpdater::~HttpClientUpdater() {
  Stop();
}

void HttpClientUpdater::SetSession(net::HttpSession* session) {
  m_session.store(session);
  m_sessionOrStop.Set();
}

void HttpClientUpdater::RequestStop() {
  foundation::WorkerThread::RequestStop();
  // Whoever ends the loop sets the state before calling this; the thread only has to wake.
  m_sessionOrStop.Set();
  if (net::HttpSession* session = m_session.load())
    session->NoteEventQueued();
}

std::int32_t HttpClientUpdater::Step() {
  net::HttpSession* session = m_session.load();
  if (session == nullptr) {
    // Reset before the session and the state are read again: a session or a stop that comes
    // later sets the event after this and ends the wait.
    m_sessionOrStop.Reset();
    if (m_session.load() == nullptr && GetState() == foundation::THREAD_RUNNING) {
      m_waits.fetch_add(1);
      m_sessionOrStop.Wait();
    }
    return 0;
  }
  // A code left by one request's callback must never be read as another's.
  Errors::Clear();
  session->Pump();
  Errors::Clear();
  const std::uint32_t pause = session->GetPumpPause();
  m_stepInterval.store(pause);
  // The pass reset the session's event before it took anything, so a stop that this read misses
  // sets the event again and ends the wait.
  if (GetState() != foundation::THREAD_RUNNING)
    return 0;
  m_waits.fetch_add(1);
  session->WaitForEvents(pause == 0 ? net::HttpSession::ACTIVE_WAIT_MS : pause);
  return 0;
}

}  // namespace orvyn::patch
