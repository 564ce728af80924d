// The event pipeline of HttpRequest: backend threads turn notifications into queued events, the
// owner thread pops and handles them.

#include <algorithm>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_request.h"
#include "net/http/http_session.h"
#include "platform/http/http_utf16.h"

namespace orvyn::net {

namespace Errors = foundation::ErrorCodeStack;

// ---- Backend threads ----

void HttpRequest::OnWinHttpStatus(platform::HttpHandle handle, void* context, std::uint32_t status,
                                  const void* info, std::uint32_t infoLength) {
  auto* request = static_cast<HttpRequest*>(context);
  if (request == nullptr)
    return;
  switch (status) {
    case platform::HTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      // Set directly rather than through the queue, so the flag changes even when the owner thread
      // is taking no events.
      request->m_handleClosed = 1;
      break;
    case platform::HTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      request->QueueEvent(std::make_unique<HttpRequestEvent>(HTTP_EVENT_SEND_COMPLETE));
      break;
    case platform::HTTP_CALLBACK_STATUS_WRITE_COMPLETE:
      request->QueueEvent(std::make_unique<HttpRequestEvent>(HTTP_EVENT_WRITE_COMPLETE));
      break;
    case platform::HTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      request->OnHeadersAvailable(handle);
      break;
    case platform::HTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      if (info != nullptr && infoLength >= sizeof(std::uint32_t)) {
        request->OnDataAvailable(handle, *static_cast<const std::uint32_t*>(info));
      }
      break;
    case platform::HTTP_CALLBACK_STATUS_READ_COMPLETE: {
      auto event = std::make_unique<HttpRequestEvent>(HTTP_EVENT_DATA);
      // For a finished read the length argument is itself the number of bytes read. The bytes
      // already lie in m_receiveBuffer, so the event carries only the count.
      event->count = infoLength;
      request->QueueEvent(std::move(event));
      break;
    }
    case platform::HTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      if (info == nullptr)
        break;
      const auto& result = *static_cast<const platform::HttpAsyncResult*>(info);
      // A cancelled operation queues no error event. A run ended by cancelling gets its code from
      // HTTP_EVENT_CANCEL instead.
      if (result.error == platform::HTTP_ERROR_OPERATION_CANCELLED)
        break;
      request->QueueError(result.api, result.error);
      break;
    }
    default:
      break;
  }
}

// A platform call that fails here becomes an error event, so the request never waits for a
// notification that will not come. These handlers use the handle the platform names, never the
// request's own field: the owner may be releasing the handles at this very moment.
void HttpRequest::OnHeadersAvailable(platform::HttpHandle handle) {
  auto& backend = m_session.Backend();
  // The first query passes no buffer and only learns the size in bytes, so failing with
  // "insufficient buffer" is the expected outcome here.
  std::uint32_t size = 0;
  if (!backend.QueryRawHeaders(handle, nullptr, &size) &&
      platform::HttpGetLastError() != platform::HTTP_ERROR_INSUFFICIENT_BUFFER) {
    return QueueError(platform::HTTP_API_RECEIVE_RESPONSE, platform::HttpGetLastError());
  }
  // Sizes are in bytes, the string in 16-bit units, with one spare unit for a terminator: 200
  // bytes give 101 units, and 202 is passed as the capacity.
  std::u16string text(size / sizeof(char16_t) + 1, u'\0');
  std::uint32_t length = static_cast<std::uint32_t>(text.size() * sizeof(char16_t));
  if (!backend.QueryRawHeaders(handle, text.data(), &length)) {
    return QueueError(platform::HTTP_API_RECEIVE_RESPONSE, platform::HttpGetLastError());
  }
  // The second query has put the byte length of the text into `length`, so this cuts off the
  // unused tail: 198 bytes leave 99 units.
  text.resize(std::min<std::size_t>(length / sizeof(char16_t), text.size()));
  auto event = std::make_unique<HttpRequestEvent>(HTTP_EVENT_HEADERS);
  event->headers = std::move(text);
  QueueEvent(std::move(event));
  // Asked for only after the headers event is queued. The other order could let a data or end
  // event get ahead of the headers.
  if (!backend.QueryDataAvailable(handle)) {
    QueueError(platform::HTTP_API_QUERY_DATA_AVAILABLE, platform::HttpGetLastError());
  }
}

void HttpRequest::OnDataAvailable(platform::HttpHandle handle, std::uint32_t count) {
  // Zero available bytes mark the end of the body, so no read is started.
  if (count == 0)
    return QueueEvent(std::make_unique<HttpRequestEvent>(HTTP_EVENT_END_OF_DATA));
  // Reads at most one buffer. With 1500000 bytes available and a 1048576-byte buffer, this read
  // takes 1048576, and the rest is announced after the owner's next QueryDataAvailable.
  const auto length =
      static_cast<std::uint32_t>(std::min<std::size_t>(count, m_receiveBuffer.size()));
  if (!m_session.Backend().ReadData(handle, m_receiveBuffer.data(), length)) {
    QueueError(platform::HTTP_API_READ_DATA, platform::HttpGetLastError());
  }
}

void HttpRequest::QueueError(std::uint64_t api, std::uint32_t error) {
  auto event = std::make_unique<HttpRequestEvent>(HTTP_EVENT_ERROR);
  event->api = api;
  // An error event must carry a nonzero value, so a failure reported as 0 becomes an internal
  // error.
  event->error = error != 0 ? error : platform::HTTP_ERROR_INTERNAL_ERROR;
  QueueEvent(std::move(event));
}

// The caller holds m_heldMutex. Moves held events into the ring, oldest first, until the ring
// refuses one, and tells whether at least one moved.
bool HttpRequest::FlushHeldLocked() {
  bool moved = false;
  while (!m_held.empty()) {
    HttpRequestEvent* raw = m_held.front().get();
    if (!m_events->Push(&raw))
      break;
    // Ownership passes to the ring only once Push has succeeded. After a refused Push the deque
    // still owns the event.
    m_held.front().release();
    m_held.pop_front();
    moved = true;
  }
  return moved;
}

void HttpRequest::QueueEvent(std::unique_ptr<HttpRequestEvent> event) {
  {
    std::lock_guard lock(m_heldMutex);
    // Older held events go first. If some remain, the new event joins the back of the deque even
    // if the ring has just gained room, otherwise it would overtake them.
    FlushHeldLocked();
    HttpRequestEvent* raw = event.get();
    if (m_held.empty() && m_events->Push(&raw))
      event.release();
    else
      m_held.push_back(std::move(event));
  }
  // Comes after the event is stored, so a pump woken by it can find the event.
  m_session.NoteEventQueued();
}

// ---- Owner thread ----

std::unique_ptr<HttpRequestEvent> HttpRequest::PopEvent() {
  HttpRequestEvent* raw = nullptr;
  // The common case takes no lock. The deque is consulted only once the ring is empty, which keeps
  // the order, since held events are newer than those in the ring.
  if (m_events->Pop(&raw) != nullptr)
    return std::unique_ptr<HttpRequestEvent>(raw);
  {
    std::lock_guard lock(m_heldMutex);
    // An event pushed into the ring after the first Pop may be missed here. Its NoteEventQueued
    // call follows that push, so the session pumps again.
    if (!FlushHeldLocked())
      return nullptr;
  }
  if (m_events->Pop(&raw) != nullptr)
    return std::unique_ptr<HttpRequestEvent>(raw);
  return nullptr;
}

bool HttpRequest::Pump() {
  // A synchronous request is left to the thread inside its own call, so a session pass skips it.
  if (!m_asynchronous)
    return false;
  auto none = std::thread::id();
  // The first thread to pump becomes the owner; an owner already recorded is kept.
  m_ownerThread.compare_exchange_strong(none, std::this_thread::get_id());
  return ProcessEvents();
}

// Handles queued events until none is left or the run ends. True means at least one was handled,
// which HttpSession::Pump counts as a busy request.
bool HttpRequest::ProcessEvents() {
  if (!IsInProgress() || IsReportingFailure())
    return false;
  Errors::Clear();
  bool handled = false;
  while (auto event = PopEvent()) {
    std::this_thread::yield();
    const bool ok = HandleEvent(*event);
    handled = true;
    event.reset();
    if (!ok) {
      FinishWithError();
      return true;
    }
    Errors::Clear();  // what a callback of a handled event left behind is not the caller's
    // A completed run takes no further events (a late cancel must not turn it into a failure).
    if (m_state.load() == HTTP_REQUEST_DONE) {
      DiscardEvents();
      break;
    }
  }
  return handled;
}

// False means the run has failed and its codes are on this thread's stack, where FinishWithError
// picks them up.
bool HttpRequest::HandleEvent(HttpRequestEvent& event) {
  switch (event.kind) {
    case HTTP_EVENT_SEND_COMPLETE:
    case HTTP_EVENT_WRITE_COMPLETE:
      return ContinueSend();
    case HTTP_EVENT_HEADERS:
      return HandleHeaders(event);
    case HTTP_EVENT_DATA:
      // Counted before the callback, so GetBytesReceived inside it includes this block: after 1000
      // bytes, a block of 500 shows 1500.
      m_bytesReceived += event.count;
      Errors::Clear();
      if (!m_onData(*this, m_receiveBuffer.data(), event.count))
        return Refused();
      // The next block is requested only now because every read fills the same m_receiveBuffer.
      // Asking earlier could overwrite the data while the callback is using it.
      if (!m_session.Backend().QueryDataAvailable(m_request)) {
        FailWithPlatformError(platform::HttpGetLastError());
        return false;
      }
      return true;
    case HTTP_EVENT_END_OF_DATA:
      Errors::Clear();
      // Runs before the state turns DONE, so a refusal here still ends the run as a failure,
      // through OnError.
      if (!m_onComplete(*this, m_bytesReceived))
        return Refused();
      ForceState(HTTP_REQUEST_RECEIVING, HTTP_REQUEST_DONE);
      Errors::Clear();
      ReportState(HTTP_REQUEST_DONE, HTTP_REQUEST_RECEIVING);
      return true;
    case HTTP_EVENT_ERROR:
      FailWithPlatformError(event.error);
      Errors::Push(ERR_HTTP_REQUEST_ERROR);
      return false;
    case HTTP_EVENT_CANCEL:
      Errors::ClearAndPush(ERR_HTTP_CANCELLED);
      return false;
  }
  return true;
}

bool HttpRequest::HandleHeaders(const HttpRequestEvent& event) {
  const std::string text = platform::HttpUtf16ToUtf8(event.headers);
  if (text.empty()) {
    Errors::ClearAndPush(ERR_HTTP_EMPTY_RESPONSE);
    return false;
  }
  if (!m_statusLine.Parse(text.c_str())) {
    Errors::ClearAndPush(ERR_HTTP_BAD_STATUS_LINE);
    return false;
  }
  const auto lineEnd = text.find("\r\n");
  // Header lines start after the first CRLF: for "HTTP/1.1 200 OK" it is found at index 15 and
  // parsing begins at 17. A head without any CRLF counts as bad headers.
  if (lineEnd == std::string::npos || !m_headers.Parse(text.c_str() + lineEnd + 2)) {
    Errors::ClearAndPush(ERR_HTTP_BAD_HEADERS);
    return false;
  }
  Errors::Clear();
  if (!m_onHeaders(*this, m_statusLine, m_headers))
    return Refused();
  ForceState(HTTP_REQUEST_WAITING_RESPONSE, HTTP_REQUEST_RECEIVING);
  Errors::Clear();
  ReportState(HTTP_REQUEST_RECEIVING, HTTP_REQUEST_WAITING_RESPONSE);
  return true;
}

// Runs after the initial send and again after each body write, sending one block per call. With
// 2500 bytes remaining and a 1024-byte buffer, three calls write 1024, 1024 and 452, and the
// fourth moves on to the response.
bool HttpRequest::ContinueSend() {
  Errors::Clear();
  if (m_remaining > 0 && (m_method == "POST" || m_method == "PUT")) {
    std::size_t produced = 0;
    if (!m_provideBody(*this, m_bodyBuffer.data(), m_bodyBuffer.size(), m_remaining, produced))
      return Refused();
    // Checked before the subtraction, as m_remaining is unsigned and would wrap to a huge value.
    if (produced > m_remaining || produced > m_bodyBuffer.size()) {
      Errors::ClearAndPush(ERR_HTTP_BODY_OVERRUN);
      return false;
    }
    m_remaining -= produced;
    if (!m_session.Backend().WriteData(m_request, m_bodyBuffer.data(),
                                       static_cast<std::uint32_t>(produced))) {
      FailWithPlatformError(platform::HttpGetLastError());
      return false;
    }
    return true;
  }
  // Reached when no body remains, or at once for methods other than POST and PUT. The state
  // changes before the response is requested, as HandleHeaders expects to leave WAITING_RESPONSE.
  ForceState(HTTP_REQUEST_SENDING, HTTP_REQUEST_WAITING_RESPONSE);
  ReportState(HTTP_REQUEST_WAITING_RESPONSE, HTTP_REQUEST_SENDING);
  Errors::Clear();
  if (!m_beforeReceive(*this))
    return Refused();
  if (!m_session.Backend().ReceiveResponse(m_request)) {
    FailWithPlatformError(platform::HttpGetLastError());
    return false;
  }
  return true;
}

// The failure's codes are on this thread's stack. They are copied, and OnError has run, before the
// state turns DONE: a thread that sees DONE also sees the codes and whatever OnError recorded.
// While OnError runs the request takes no events, so a pump pass inside it (a session closed by
// the callback) cannot finish it a second time.
void HttpRequest::FinishWithError() {
  // Read before the stack is cleared, since OnError receives this code while starting with an
  // empty stack.
  const int code = Errors::Last();
  Errors::CopyToList(m_errorList);
  Errors::Clear();
  m_reportingThread = std::this_thread::get_id();
  m_onError(*this, code);
  m_reportingThread = std::thread::id();
  Errors::Clear();
  // The exchange yields the state the run failed in, for the report, and DONE is not reported
  // twice.
  const auto old = m_state.exchange(HTTP_REQUEST_DONE);
  if (old != HTTP_REQUEST_DONE)
    ReportState(HTTP_REQUEST_DONE, old);
  Errors::Clear();
  DiscardEvents();
}

void HttpRequest::DiscardEvents() {
  HttpRequestEvent* raw = nullptr;
  for (;;) {
    while (m_events->Pop(&raw) != nullptr)
      std::unique_ptr<HttpRequestEvent> drop(raw);
    // The ring holds bare pointers, so each is deleted as it is popped, while held events are
    // freed under the lock. After clearing the deque the loop drains the ring again, and it ends
    // only when the deque is found empty.
    std::lock_guard lock(m_heldMutex);
    if (m_held.empty())
      break;
    m_held.clear();
  }
}

}  // namespace orvyn::net
