#pragma once
// The one asynchronous operation a request has in flight at a time. The system fills the buffers
// an operation was given until the operation's completion: a second operation on the same request
// before then would replace or resize them under it, so it is refused instead.

#include <atomic>
#include <cstdint>

#include "platform/http/http_platform.h"

namespace orvyn::platform {

class HttpOperationGate {
 public:
  // Takes the request for one operation; false, with HTTP_ERROR_INCORRECT_HANDLE_STATE as the
  // last error, while another is in flight.
  bool Claim() {
    bool idle = false;
    if (m_busy.compare_exchange_strong(idle, true))
      return true;
    HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
    return false;
  }

  // The operation has ended: its completion came, or it never started.
  void Release() { m_busy = false; }

  bool Busy() const { return m_busy.load(); }

  // Starts an operation: `prepare` readies its buffers once the request is taken, `start` hands it
  // to the system and answers 0, or the error when the system refuses it. A refusal whose failure
  // the request already reported from inside the call (`reported`) counts as a start, so the
  // caller hears of that failure once, from its notification; any other refusal is false with
  // the error as the last error.
  template <typename Prepare, typename Hand, typename Reported>
  bool Start(Prepare prepare, Hand start, Reported reported) {
    if (!Claim())
      return false;
    prepare();
    const std::uint32_t refused = start();
    if (refused == 0)
      return true;
    Release();
    if (reported())
      return true;
    HttpSetLastError(refused);
    return false;
  }

 private:
  std::atomic<bool> m_busy{false};
};

}  // namespace orvyn::platform
