/*
 * Runs one HTTP request through a fixed chain of states: idle, opening, opened, sending, waiting,
 * receiving, done, and back to idle on Close. Changes are made by compare-and-exchange on one
 * atomic state, so competing threads cannot both take the same step. Work after the send arrives
 * as queued events: a synchronous caller processes them itself while it waits, an asynchronous one
 * is served by the owner thread. The codes of a failed run are collected in m_errorList and copied
 * to the error stack for whoever asks for the result. Open must come before Send, and Close before
 * the next Open.
 */
#include "net/http/http_request.h"

#include <limits>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_session.h"
#include "net/http/http_url_parts.h"
#include "platform/http/http_utf16.h"

namespace orvyn::net {

namespace Errors = foundation::ErrorCodeStack;

namespace {

bool DefaultBeforeReceive(HttpRequest&) {
  return true;
}

// Without a provider the body is filled with zeros, and the whole buffer is reported as produced,
// so the announced length can still be met.
bool DefaultProvideBody(HttpRequest&, std::uint8_t* buffer, std::size_t size, std::uint64_t,
                        std::size_t& produced) {
  std::fill(buffer, buffer + size, std::uint8_t{0});
  produced = size;
  return true;
}

bool DefaultOnHeaders(HttpRequest&, const HttpStatusLine&, const HttpHeaderMap&) {
  return true;
}
bool DefaultOnData(HttpRequest&, const std::uint8_t*, std::size_t) {
  return true;
}
bool DefaultOnComplete(HttpRequest&, std::uint64_t) {
  return true;
}
void DefaultOnStateChange(HttpRequest&, HttpRequestState, HttpRequestState) {}
void DefaultOnError(HttpRequest&, int) {}

// An empty callback puts the default back, so the slots can be called without a test for null.
template <typename Callback, typename Default>
void Replace(Callback& slot, Callback callback, Default fallback) {
  slot = callback ? std::move(callback) : Callback(fallback);
}

}  // namespace

HttpRequest::HttpRequest(HttpSession& session)
    : m_beforeReceive(DefaultBeforeReceive),
      m_provideBody(DefaultProvideBody),
      m_onHeaders(DefaultOnHeaders),
      m_onData(DefaultOnData),
      m_onComplete(DefaultOnComplete),
      m_onStateChange(DefaultOnStateChange),
      m_onError(DefaultOnError),
      m_session(session),
      m_receiveBuffer(RECEIVE_BUFFER_SIZE, 0),
      m_bodyBuffer(BODY_BUFFER_SIZE, 0),
      m_events(
          std::make_unique<foundation::RingBuffer>(sizeof(HttpRequestEvent*), EVENT_SLOTS, 0)) {}

// Waits for the closing notification through ReleaseHandles, because notifications carry a pointer
// to this object.
HttpRequest::~HttpRequest() {
  ReleaseHandles();
}

void HttpRequest::SetBeforeReceive(HttpBeforeReceive callback) {
  Replace(m_beforeReceive, std::move(callback), DefaultBeforeReceive);
}
void HttpRequest::SetProvideBody(HttpProvideBody callback) {
  Replace(m_provideBody, std::move(callback), DefaultProvideBody);
}
void HttpRequest::SetOnHeaders(HttpOnHeaders callback) {
  Replace(m_onHeaders, std::move(callback), DefaultOnHeaders);
}
void HttpRequest::SetOnData(HttpOnData callback) {
  Replace(m_onData, std::move(callback), DefaultOnData);
}
void HttpRequest::SetOnComplete(HttpOnComplete callback) {
  Replace(m_onComplete, std::move(callback), DefaultOnComplete);
}
void HttpRequest::SetOnStateChange(HttpOnStateChange callback) {
  Replace(m_onStateChange, std::move(callback), DefaultOnStateChange);
}
void HttpRequest::SetOnError(HttpOnError callback) {
  Replace(m_onError, std::move(callback), DefaultOnError);
}

void* HttpRequest::SetUserData(void* data) {
  void* previous = m_userData;
  m_userData = data;
  return previous;
}

// Relies on the enum order: the states from sending to receiving must stay next to each other.
bool HttpRequest::IsInProgress() const {
  const auto state = m_state.load();
  return state >= HTTP_REQUEST_SENDING && state <= HTTP_REQUEST_RECEIVING;
}

// While no owner is recorded, any thread counts as the owner.
bool HttpRequest::IsOwnerThread() const {
  const auto owner = m_ownerThread.load();
  return owner == std::thread::id() || owner == std::this_thread::get_id();
}

// Lets Cancel and Close detect that they were called from inside OnError, where waiting for the
// done state would never end.
bool HttpRequest::ReportingFailureHere() const {
  return m_reportingThread.load() == std::this_thread::get_id();
}

// Tries once: when the state is no longer the expected one, nothing changes and the caller decides
// what that means.
bool HttpRequest::ChangeState(HttpRequestState from, HttpRequestState to) {
  return m_state.compare_exchange_strong(from, to);
}

// Transitions made while the request is in progress: nobody else moves it then, but the exchange
// is repeated until it holds all the same.
void HttpRequest::ForceState(HttpRequestState from, HttpRequestState to) {
  for (;;) {
    // A failed exchange overwrites the expected value with the current one, so it is set again for
    // each try.
    HttpRequestState expected = from;
    if (m_state.compare_exchange_strong(expected, to))
      return;
    std::this_thread::yield();
  }
}

void HttpRequest::ReportState(HttpRequestState newState, HttpRequestState oldState) {
  m_onStateChange(*this, newState, oldState);
}

// A code the callback pushed itself is kept, and the general one is added only to an empty stack.
// The constant false lets callers return the result directly.
bool HttpRequest::Refused() {
  if (Errors::IsEmpty())
    Errors::Push(ERR_HTTP_CALLBACK_REFUSED);
  return false;
}

void HttpRequest::FailWithPlatformError(std::uint32_t error) {
  Errors::SetWin32Error(static_cast<int>(error));
}

// Connects, creates the request handle and registers for its notifications. A failure at any of
// these steps releases what was made and returns to idle, so Open can be tried again.
bool HttpRequest::Open(const char* url, const char* method) {
  if (url == nullptr || method == nullptr) {
    Errors::Push(ERR_HTTP_BAD_ARGUMENT);
    return false;
  }
  // Only one thread can win this exchange; the others get the busy code and touch no member.
  if (!ChangeState(HTTP_REQUEST_IDLE, HTTP_REQUEST_OPENING)) {
    Errors::ClearAndPush(ERR_HTTP_BUSY);
    return false;
  }
  ReportState(HTTP_REQUEST_OPENING, HTTP_REQUEST_IDLE);

  auto& backend = m_session.Backend();
  HttpUrlParts parts;
  parts.Split(url);
  bool opened = false;
  m_connection = m_session.Connect(parts);
  if (m_connection != platform::kNullHttpHandle) {
    m_url = url;
    m_method = method;
    m_bytesReceived = 0;
    m_totalLength = 0;
    m_remaining = 0;
    const bool secure = parts.scheme == "https";
    // Certificates and host names are always verified: no flags that would accept others.
    m_request = backend.OpenRequest(m_connection, platform::HttpUtf8ToUtf16(m_method),
                                    platform::HttpUtf8ToUtf16(parts.path),
                                    secure ? platform::HTTP_FLAG_SECURE : 0);
    // The context value must be in place before the callback is registered, or a notification
    // could arrive without its object.
    if (m_request != platform::kNullHttpHandle && backend.SetContextValue(m_request, this)) {
      // From here ReleaseHandles waits for the closing notification. It is set before registering,
      // so that a notification that comes at once is not overwritten afterwards.
      m_handleClosed = 0;
      if (backend.SetStatusCallback(m_request, &HttpRequest::OnWinHttpStatus, STATUS_MASK)) {
        opened = true;
      } else {
        // Without a callback no closing notification will come, so the wait in ReleaseHandles must
        // not start.
        m_handleClosed = 1;
      }
    }
  }
  if (!opened) {
    // The error is read before the handles are closed, since those calls may replace the system's
    // last error.
    FailWithPlatformError(platform::HttpGetLastError());
    ReleaseHandles();
    // The state leaves opening only after the release, so another thread cannot open the request
    // while its old handles still exist.
    ForceState(HTTP_REQUEST_OPENING, HTTP_REQUEST_IDLE);
    ReportState(HTTP_REQUEST_IDLE, HTTP_REQUEST_OPENING);
    return false;
  }
  ForceState(HTTP_REQUEST_OPENING, HTTP_REQUEST_OPENED);
  ReportState(HTTP_REQUEST_OPENED, HTTP_REQUEST_OPENING);
  return true;
}

// Starts the transfer of an opened request. In asynchronous use true means only that the send
// began; in synchronous use it returns once the run is done, and false then leaves the run's codes
// on the error stack.
bool HttpRequest::Send(const char* headers, const void* body, std::uint64_t bodyLength,
                       std::uint64_t totalLength, bool asynchronous) {
  if (m_state.load() == HTTP_REQUEST_IDLE) {
    Errors::ClearAndPush(ERR_HTTP_NOT_OPEN);
    return false;
  }
  // The last run's codes go while the request is still only open: once it is sending, a cancel
  // from another thread lets the pump thread fill the list.
  if (m_state.load() == HTTP_REQUEST_OPENED)
    m_errorList.clear();
  if (!ChangeState(HTTP_REQUEST_OPENED, HTTP_REQUEST_SENDING)) {
    Errors::ClearAndPush(ERR_HTTP_BAD_STATE);
    return false;
  }
  ReportState(HTTP_REQUEST_SENDING, HTTP_REQUEST_OPENED);

  bool sent = false;
  // A body pointer and a non-zero length must come together, the total must cover the body, and
  // the length must fit the 32 bits of the send call.
  if (totalLength < bodyLength || (body != nullptr && bodyLength == 0) ||
      (body == nullptr && bodyLength > 0) ||
      bodyLength > std::numeric_limits<std::uint32_t>::max()) {
    Errors::ClearAndPush(ERR_HTTP_BAD_ARGUMENT);
  } else {
    // These are set before the send, because notifications may arrive before that call returns.
    m_asynchronous = asynchronous;
    m_totalLength = totalLength;
    // With a total of 300 and a first body of 100 bytes, 200 remain to be supplied later.
    m_remaining = totalLength - bodyLength;
    std::u16string headerText =
        headers != nullptr ? platform::HttpUtf8ToUtf16(headers) : std::u16string();
    if (m_session.Backend().SendRequest(m_request, headerText, body,
                                        static_cast<std::uint32_t>(bodyLength), totalLength,
                                        this)) {
      sent = true;
    } else {
      FailWithPlatformError(platform::HttpGetLastError());
    }
  }
  if (!sent) {
    // Back to opened, not idle: the handles are still good for another Send with corrected
    // arguments.
    ForceState(HTTP_REQUEST_SENDING, HTTP_REQUEST_OPENED);
    ReportState(HTTP_REQUEST_OPENED, HTTP_REQUEST_SENDING);
    return false;
  }
  if (asynchronous)
    return true;
  // In synchronous use this wait processes the events itself; without it the request would not
  // advance.
  WaitForState(HTTP_REQUEST_DONE);
  if (!m_errorList.empty()) {
    Errors::ReplaceWithList(m_errorList);
    return false;
  }
  return true;
}

// Asks a running request to stop by queueing an event, so the ending takes place where events are
// processed and not in the calling thread's midst. States with nothing running return at once.
void HttpRequest::Cancel() {
  for (;;) {
    const auto state = m_state.load();
    switch (state) {
      case HTTP_REQUEST_IDLE:
      case HTTP_REQUEST_OPENED:
      case HTTP_REQUEST_DONE:
        return;
      case HTTP_REQUEST_SENDING:
      case HTTP_REQUEST_WAITING_RESPONSE:
      case HTTP_REQUEST_RECEIVING:
        QueueEvent(std::make_unique<HttpRequestEvent>(HTTP_EVENT_CANCEL));
        // From inside its own OnError the run is already ending: it turns DONE when the callback
        // returns.
        if (!m_asynchronous && !ReportingFailureHere())
          WaitForState(HTTP_REQUEST_DONE);
        return;
      case HTTP_REQUEST_OPENING:
        std::this_thread::yield();  // another thread is opening
        break;
    }
  }
}

// Brings the request back to idle from whatever state it is in. A synchronous run is cancelled
// first; the loop then sees the done state and releases the handles.
void HttpRequest::Close() {
  for (;;) {
    auto state = m_state.load();
    switch (state) {
      case HTTP_REQUEST_IDLE:
        return;
      case HTTP_REQUEST_OPENED:
      case HTTP_REQUEST_DONE:
        // When another thread changed the state in between, the exchange fails and the loop reads
        // it again, so the handles are released by one thread.
        if (ChangeState(state, HTTP_REQUEST_IDLE)) {
          ReportState(HTTP_REQUEST_IDLE, state);
          ReleaseHandles();
          return;
        }
        break;
      case HTTP_REQUEST_SENDING:
      case HTTP_REQUEST_WAITING_RESPONSE:
      case HTTP_REQUEST_RECEIVING:
        Cancel();
        if (m_asynchronous)
          return;  // the session closes it once it has come to rest
        if (ReportingFailureHere())
          return;  // DONE once OnError returns; a later Close releases it
        break;
      case HTTP_REQUEST_OPENING:
        std::this_thread::yield();
        break;
    }
  }
}

// Closes both handles and returns only when the backend has reported the closing. The handles are
// set to null, so a second call, as from the destructor after Close, closes nothing twice.
void HttpRequest::ReleaseHandles() {
  auto& backend = m_session.Backend();
  if (m_connection != platform::kNullHttpHandle) {
    backend.CloseHandle(m_connection);
    m_connection = platform::kNullHttpHandle;
  }
  if (m_request != platform::kNullHttpHandle) {
    backend.CloseHandle(m_request);
    m_request = platform::kNullHttpHandle;
  }
  // The context value is this object: no notification may arrive once we return.
  while (m_handleClosed.load() == 0)
    std::this_thread::yield();
  // Done after the wait, when no notification can queue another event.
  DiscardEvents();
  m_asynchronous = false;
}

void HttpRequest::WaitForState(HttpRequestState target) {
  const auto owner = m_ownerThread.load();
  // An asynchronous request with another owner thread is only watched here: that thread processes
  // its events, and doing so from two threads would mix up their order.
  if (m_asynchronous && owner != std::thread::id() && owner != std::this_thread::get_id()) {
    while (m_state.load() != target)
      std::this_thread::yield();
    return;
  }
  while (m_state.load() != target) {
    // Gives up the time slice only when no event was processed, so waiting events are worked off
    // without a pause.
    if (!ProcessEvents())
      std::this_thread::yield();
  }
}

// The return value tells whether there is a result yet, and success tells what it was. A failed
// run returns true with success false and its codes on the stack; false means the question came
// too early or the request is not open.
bool HttpRequest::GetResult(bool& success) {
  // While OnError runs the failed run's codes are already final: an owner that stops waiting as
  // soon as OnError has told it gets them, not a "busy" answer.
  if (IsReportingFailure()) {
    success = false;
    Errors::ReplaceWithList(m_errorList);
    return true;
  }
  switch (m_state.load()) {
    case HTTP_REQUEST_IDLE:
      Errors::ClearAndPush(ERR_HTTP_NOT_OPEN);
      return false;
    case HTTP_REQUEST_OPENING:
    case HTTP_REQUEST_OPENED:
      Errors::ClearAndPush(ERR_HTTP_NOT_FINISHED);
      return false;
    case HTTP_REQUEST_SENDING:
    case HTTP_REQUEST_WAITING_RESPONSE:
    case HTTP_REQUEST_RECEIVING:
      Errors::ClearAndPush(ERR_HTTP_BAD_STATE);
      return false;
    case HTTP_REQUEST_DONE:
      break;
  }
  // The list is cleared when a new send begins, so an empty one here means this run recorded no
  // error.
  success = m_errorList.empty();
  if (!success)
    Errors::ReplaceWithList(m_errorList);
  return true;
}

}  // namespace orvyn::net
