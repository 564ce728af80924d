#pragma once
// One asynchronous (or synchronous) HTTP exchange of an HttpSession. Backend threads only queue
// events; every user callback runs on the request's owner thread: the thread that pumps the session
// for an asynchronous request, the thread inside Send/Cancel/Close for a synchronous one.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_list.h"
#include "foundation/sync/ring_buffer.h"
#include "net/http/http_header_map.h"
#include "net/http/http_request_event.h"
#include "net/http/http_status_line.h"
#include "platform/http/http_platform.h"

namespace orvyn::net {

class HttpSession;

enum HttpRequestState : std::int32_t {
  HTTP_REQUEST_IDLE = 0,
  HTTP_REQUEST_OPENING = 1,
  HTTP_REQUEST_OPENED = 2,
  HTTP_REQUEST_SENDING = 3,
  HTTP_REQUEST_WAITING_RESPONSE = 4,
  HTTP_REQUEST_RECEIVING = 5,
  HTTP_REQUEST_DONE = 6,
};

class HttpRequest;

// A callback that returns false stops the request; when the thread's error stack is empty then,
// the request pushes ERR_HTTP_CALLBACK_REFUSED (10015). Codes the callback pushed itself stay.
using HttpBeforeReceive = std::function<bool(HttpRequest&)>;
using HttpProvideBody = std::function<bool(HttpRequest&, std::uint8_t* buffer, std::size_t size,
                                           std::uint64_t remaining, std::size_t& produced)>;
using HttpOnHeaders =
    std::function<bool(HttpRequest&, const HttpStatusLine&, const HttpHeaderMap&)>;
using HttpOnData = std::function<bool(HttpRequest&, const std::uint8_t* data, std::size_t count)>;
using HttpOnComplete = std::function<bool(HttpRequest&, std::uint64_t totalReceived)>;
using HttpOnStateChange =
    std::function<void(HttpRequest&, HttpRequestState newState, HttpRequestState oldState)>;
using HttpOnError = std::function<void(HttpRequest&, int code)>;

class HttpRequest {
 public:
  static constexpr std::size_t RECEIVE_BUFFER_SIZE = 1048576;
  static constexpr std::size_t BODY_BUFFER_SIZE = 1024;
  static constexpr std::uint32_t EVENT_SLOTS = 257;
  static constexpr std::uint32_t STATUS_MASK = 0x007E4C00;

  // Made only by HttpSession::CreateRequest.
  explicit HttpRequest(HttpSession& session);
  virtual ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // IDLE -> OPENED: connects and makes the platform request. Null arguments push 10013 on top of
  // the codes already held; a request that is not IDLE gives 10002.
  bool Open(const char* url, const char* method);
  // OPENED -> SENDING. `headers` are CRLF-separated lines; `body` the first `bodyLength` bytes
  // of `totalLength`, the rest coming from ProvideBody (POST and PUT). A synchronous send
  // returns when the request is DONE, its callbacks having run on the calling thread.
  bool Send(const char* headers, const void* body, std::uint64_t bodyLength,
            std::uint64_t totalLength, bool asynchronous);
  void Cancel();
  void Close();
  // DONE (or a failed run whose OnError is running): true, `success` tells whether the run ended
  // without codes; a failed run's codes replace the calling thread's stack.
  bool GetResult(bool& success);

  HttpRequestState GetState() const { return m_state.load(); }
  bool IsInProgress() const;
  bool IsIdle() const { return m_state.load() == HTTP_REQUEST_IDLE; }
  void* SetUserData(void* data);
  void* GetUserData() const { return m_userData; }

  // Replacing a callback with an empty function restores its default.
  void SetBeforeReceive(HttpBeforeReceive callback);
  void SetProvideBody(HttpProvideBody callback);
  void SetOnHeaders(HttpOnHeaders callback);
  void SetOnData(HttpOnData callback);
  void SetOnComplete(HttpOnComplete callback);
  void SetOnStateChange(HttpOnStateChange callback);
  void SetOnError(HttpOnError callback);

  // Event processing (owner thread).
  bool Pump();
  bool ProcessEvents();
  void WaitForState(HttpRequestState target);
  bool IsOwnerThread() const;
  // True while the OnError callback of a failed run is running (the state turns DONE after it).
  bool IsReportingFailure() const { return m_reportingThread.load() != std::thread::id(); }

  // The status line and headers of the last response; bytes received by the last run.
  const HttpStatusLine& GetStatusLine() const { return m_statusLine; }
  const HttpHeaderMap& GetHeaders() const { return m_headers; }
  std::uint64_t GetBytesReceived() const { return m_bytesReceived; }
  const std::string& GetUrl() const { return m_url; }
  const std::string& GetMethod() const { return m_method; }

  // Installed on the platform request handle; backend threads only.
  static void OnWinHttpStatus(platform::HttpHandle handle, void* context, std::uint32_t status,
                              const void* info, std::uint32_t infoLength);

 private:
  bool ReportingFailureHere() const;
  bool ChangeState(HttpRequestState from, HttpRequestState to);
  void ForceState(HttpRequestState from, HttpRequestState to);
  void ReportState(HttpRequestState newState, HttpRequestState oldState);
  bool Refused();
  void FailWithPlatformError(std::uint32_t error);
  void ReleaseHandles();

  // Backend-thread handlers.
  void OnHeadersAvailable(platform::HttpHandle handle);
  void OnDataAvailable(platform::HttpHandle handle, std::uint32_t count);
  void QueueEvent(std::unique_ptr<HttpRequestEvent> event);
  void QueueError(std::uint64_t api, std::uint32_t error);
  bool FlushHeldLocked();

  // Owner-thread steps.
  std::unique_ptr<HttpRequestEvent> PopEvent();
  bool HandleEvent(HttpRequestEvent& event);
  bool HandleHeaders(const HttpRequestEvent& event);
  bool ContinueSend();
  void FinishWithError();
  void DiscardEvents();

  HttpBeforeReceive m_beforeReceive;
  HttpProvideBody m_provideBody;
  HttpOnHeaders m_onHeaders;
  HttpOnData m_onData;
  HttpOnComplete m_onComplete;
  HttpOnStateChange m_onStateChange;
  HttpOnError m_onError;

  HttpSession& m_session;
  std::atomic<std::thread::id> m_ownerThread{};
  std::atomic<HttpRequestState> m_state{HTTP_REQUEST_IDLE};
  std::string m_url;
  std::string m_method;
  std::atomic<bool> m_asynchronous{false};
  platform::HttpHandle m_connection = platform::kNullHttpHandle;
  platform::HttpHandle m_request = platform::kNullHttpHandle;
  HttpStatusLine m_statusLine;
  HttpHeaderMap m_headers;
  std::uint64_t m_bytesReceived = 0;
  std::vector<std::uint8_t> m_receiveBuffer;
  std::vector<std::uint8_t> m_bodyBuffer;
  std::uint64_t m_totalLength = 0;
  std::uint64_t m_remaining = 0;
  void* m_userData = nullptr;
  std::unique_ptr<foundation::RingBuffer> m_events;
  foundation::ErrorCodeList m_errorList;
  std::atomic<std::int32_t> m_handleClosed{1};
  // Set on the owner thread while OnError runs: the request is still in progress but takes no
  // events, and a session closing inside the callback does not wait for it.
  std::atomic<std::thread::id> m_reportingThread{};

  // Events that found the ring full wait here, in order, until it has room again; a backend
  // thread never waits for the owner.
  std::mutex m_heldMutex;
  std::deque<std::unique_ptr<HttpRequestEvent>> m_held;
};

}  // namespace orvyn::net
