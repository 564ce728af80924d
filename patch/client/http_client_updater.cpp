#include "patch/client/http_client_updater.h"

#include <algorithm>

#include "foundation/errors/error_code_stack.h"
#include "foundation/threads/thread_calls.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;

HttpClientUpdater::HttpClientUpdater() : foundation::WorkerThread(true, "HttpClientUpdater", 0) {}

HttpClientUpdater::~HttpClientUpdater() {
  Stop();
}

std::int32_t HttpClientUpdater::Step() {
  net::HttpSession* session = m_session.load();
  if (session == nullptr) {
    foundation::SleepMs(REST_SLICE_MS);
    return 0;
  }
  // A code left by one request's callback must never be read as another's.
  Errors::Clear();
  session->Pump();
  Errors::Clear();
  const std::uint32_t pause = session->GetPumpPause();
  m_stepInterval.store(pause);
  if (pause == 0) {
    session->WaitForEvents(net::HttpSession::ACTIVE_WAIT_MS);
    return 0;
  }
  // Rested in slices so a stop never waits for a whole idle pause.
  for (std::uint32_t slept = 0; slept < pause && GetState() == foundation::THREAD_RUNNING;
       slept += REST_SLICE_MS) {
    foundation::SleepMs(std::min(REST_SLICE_MS, pause - slept));
  }
  return 0;
}

}  // namespace orvyn::patch
