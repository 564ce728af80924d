#include "platform/http/winhttp_http_backend.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/system_handle_win.h"
#include "platform/core/time_scale.h"
#include "platform/http/held_body_peak.h"
#include "platform/http/http_handle_table.h"
#include "platform/http/http_operation_gate.h"
#include "platform/http/http_token.h"
#include "platform/http/http_utf16.h"
#include "platform/http/winhttp_authority_file.h"

namespace orvyn::platform {

namespace {

// WinHTTP under Wine passes some socket errors through as they are; callers see WinHTTP's own
// numbers for them, as on Windows.
std::uint32_t WinHttpError(DWORD error) {
  switch (error) {
    case WSAETIMEDOUT:
      return HTTP_ERROR_TIMEOUT;
    case WSAECONNREFUSED:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return HTTP_ERROR_CANNOT_CONNECT;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
      return HTTP_ERROR_CONNECTION_ERROR;
    case 0:
      return HTTP_ERROR_INTERNAL_ERROR;
    default:
      return error;
  }
}

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool CloseWinHttpHandle(HINTERNET handle) {
  return WinHttpCloseHandle(handle) != FALSE;
}
// One WinHTTP handle, closed with its owner.
using WinHttpHandle = SystemHandle<HINTERNET, CloseWinHttpHandle>;

struct Session {
  WinHttpHandle winHttp;
  std::unique_ptr<AuthorityFile> authorities;  // null: the system's roots only
  // An authority file was named but could not be read: no secure request goes out, as with the
  // libcurl backend, whose every TLS connection then fails.
  bool authoritiesUnreadable = false;
};

// A connection's handle outlives the backend's handle for it: its requests keep it, so it is
// closed after theirs, and a session's after its connections'.
struct Connection {
  std::shared_ptr<Session> session;
  std::u16string host;
  WinHttpHandle winHttp;
};

void CALLBACK OnWinHttpStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                              DWORD infoLength);

// The request record is WinHTTP's context value. It lives until WinHTTP reports the handle
// closing, whatever the caller does with its handle before that: a late notification or a read
// still in flight then lands here, never in the caller's freed memory.
struct Request : std::enable_shared_from_this<Request> {
  HttpHandle handle = kNullHttpHandle;
  std::shared_ptr<Connection> connection;
  HINTERNET winHttp = nullptr;
  bool secure = false;
  bool head = false;  // a HEAD request: its response has no body whatever its length says
  // The host the request goes to: the connection's, then each redirect's target's. Written and
  // read on WinHTTP's callbacks of this request, which do not overlap.
  std::u16string currentHost;

  std::mutex mutex;
  std::condition_variable calm;  // a callback has returned
  HttpStatusCallback callback = nullptr;
  void* context = nullptr;
  std::uint32_t mask = 0;
  bool sendAccepted = false;
  bool closed = false;         // the caller has closed its handle: nothing more reaches it
  bool rejected = false;       // the server's chain failed the authority check
  int callbacksRunning = 0;    // the caller's callback is running on this many threads
  char* readTarget = nullptr;  // the caller's buffer of the read in flight

  // Written only by the one operation in flight, or by the caller before sending.
  std::vector<char> sendBody;
  std::vector<char> writeBody;
  std::vector<char> readBody;
  // What the response's Content-Length announces, and what has been read of it. Only the
  // completion of the one operation in flight touches them.
  std::optional<std::uint64_t> announced;
  std::uint64_t bodyRead = 0;
  // An operation was started and its completion has not come yet.
  HttpOperationGate operation;
  std::atomic<bool> winHttpClosed{false};
  std::shared_ptr<Request> self;  // held until WinHTTP reports the handle closing

  void CloseWinHttp() {
    if (!winHttpClosed.exchange(true))
      WinHttpCloseHandle(winHttp);
  }

  // Runs the caller's callback unless the caller has closed its handle. `prepare`, under the
  // lock, readies what the notification carries. A notification that `ends` the operation in
  // flight frees the request for the next one once `prepare` is done with the operation's buffers
  // and before the callback, which usually starts that next one.
  template <typename Prepare>
  void Deliver(std::uint32_t status, bool ends, Prepare prepare) {
    HttpStatusCallback call;
    void* callContext;
    const void* info = nullptr;
    std::uint32_t infoLength = 0;
    {
      std::lock_guard lock(mutex);
      const bool told = !closed && !rejected && callback != nullptr && (mask & status) != 0;
      if (told)
        prepare(info, infoLength);
      if (ends)
        operation.Release();
      if (!told)
        return;
      call = callback;
      callContext = context;
      ++callbacksRunning;
    }
    // WinHTTP may call back from inside a call the callback makes: the count nests.
    Request* const outer = t_current;
    const int outerDepth = t_depth;
    t_depth = outer == this ? outerDepth + 1 : 1;
    t_current = this;
    call(handle, callContext, status, info, infoLength);
    t_current = outer;
    t_depth = outerDepth;
    {
      std::lock_guard lock(mutex);
      --callbacksRunning;
    }
    calm.notify_all();
  }

  void DeliverError(std::uint64_t api, std::uint32_t error, bool ends) {
    HttpAsyncResult result;
    result.api = api;
    result.error = WinHttpError(error);
    Deliver(HTTP_CALLBACK_STATUS_REQUEST_ERROR, ends,
            [&](const void*& info, std::uint32_t& length) {
              info = &result;
              length = sizeof(result);
            });
  }

  // The caller gives its handle back: its callbacks end here, with the closing notification.
  void CloseForCaller() {
    HttpStatusCallback call;
    void* callContext;
    std::uint32_t callMask;
    {
      std::unique_lock lock(mutex);
      if (closed)
        return;
      closed = true;
      // A callback on another thread finishes first; one on this thread is the caller itself.
      const int own = t_current == this ? t_depth : 0;
      calm.wait(lock, [&] { return callbacksRunning <= own; });
      call = callback;
      callContext = context;
      callMask = mask;
    }
    if (call != nullptr && (callMask & HTTP_CALLBACK_STATUS_HANDLE_CLOSING) != 0)
      call(handle, callContext, HTTP_CALLBACK_STATUS_HANDLE_CLOSING, &handle, sizeof(handle));
    if (!operation.Busy()) {
      CloseWinHttp();
      return;
    }
    // WinHTTP can take a minute to close a request whose read waits on a silent server: that
    // wait is not the caller's.
    std::thread([keep = shared_from_this()] { keep->CloseWinHttp(); }).detach();
  }

  // Starts an asynchronous operation unless one is still in flight (HttpOperationGate::Start).
  template <typename Prepare, typename Start>
  bool Begin(Prepare prepare, Start start) {
    return operation.Start(
        prepare, [&]() -> std::uint32_t { return start() ? 0 : WinHttpError(GetLastError()); },
        [&] {
          // The server's chain can fail the check from inside the call (a send over a connection
          // that is already open): that failure has been reported, and is the request's only one.
          std::lock_guard lock(mutex);
          return rejected;
        });
  }

  // The request whose callback this thread runs, and how deeply.
  static thread_local Request* t_current;
  static thread_local int t_depth;
};

thread_local Request* Request::t_current = nullptr;
thread_local int Request::t_depth = 0;

// The body length the response head announces, when it announces one that a body follows.
std::optional<std::uint64_t> AnnouncedLength(HINTERNET winHttp) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!WinHttpQueryHeaders(winHttp, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
      status < 200 || status == 204 || status == 304) {
    return std::nullopt;
  }
  wchar_t text[32] = {};
  size = sizeof(text) - sizeof(wchar_t);
  if (!WinHttpQueryHeaders(winHttp, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                           text, &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  std::uint64_t length = 0;
  bool digits = false;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    if (*c < L'0' || *c > L'9' || length > std::numeric_limits<std::uint64_t>::max() / 10 - 9)
      return std::nullopt;
    length = length * 10 + static_cast<std::uint64_t>(*c - L'0');
    digits = true;
  }
  return digits ? std::optional<std::uint64_t>(length) : std::nullopt;
}

// The host of an address WinHTTP redirects to; empty when the address has none.
std::u16string HostOf(const wchar_t* url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  if (url == nullptr || !WinHttpCrackUrl(url, 0, 0, &parts) || parts.lpszHostName == nullptr)
    return {};
  return std::u16string(reinterpret_cast<const char16_t*>(parts.lpszHostName),
                        parts.dwHostNameLength);
}

void CheckServerChain(Request& request, HINTERNET winHttp, const AuthorityFile& authorities) {
  PCCERT_CONTEXT certificate = nullptr;
  DWORD size = sizeof(certificate);
  const bool accepted =
      !request.currentHost.empty() &&
      WinHttpQueryOption(winHttp, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) &&
      authorities.Accepts(certificate, request.currentHost);
  if (certificate != nullptr)
    CertFreeCertificateContext(certificate);
  if (accepted)
    return;
  // The send is still the operation in flight: its own end comes from WinHTTP.
  request.DeliverError(HTTP_API_SEND_REQUEST, HTTP_ERROR_SECURE_FAILURE, false);
  {
    std::lock_guard lock(request.mutex);
    request.rejected = true;
  }
  // Nothing more goes to a server that failed the check: the handle is closed before this
  // notification returns (under Wine the request may still go out; its answer is never read).
  request.CloseWinHttp();
}

void CALLBACK OnWinHttpStatus(HINTERNET winHttp, DWORD_PTR context, DWORD status, LPVOID info,
                              DWORD infoLength) {
  auto* request = reinterpret_cast<Request*>(context);
  if (request == nullptr)
    return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      // WinHTTP's last word on this handle: the record may go once this returns.
      std::shared_ptr<Request> last = std::move(request->self);
      return;
    }
    case WINHTTP_CALLBACK_STATUS_REDIRECT:
      // The certificate of the server redirected to is checked for the host it is reached at.
      request->currentHost = HostOf(static_cast<const wchar_t*>(info));
      return;
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST: {
      const auto& session = *request->connection->session;
      if (request->secure && session.authorities)
        CheckServerChain(*request, winHttp, *session.authorities);
      return;
    }
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      request->announced = request->head ? std::nullopt : AnnouncedLength(winHttp);
      request->bodyRead = 0;
      request->Deliver(status, true, [](const void*&, std::uint32_t&) {});
      return;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
      request->Deliver(status, true, [](const void*&, std::uint32_t&) {});
      return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
      std::uint32_t count = 0;
      if (info != nullptr && infoLength >= sizeof(DWORD))
        count = *static_cast<const DWORD*>(info);
      // A connection that ends before the announced length is a broken transfer, not the end of
      // the body (WinHTTP under Wine reports it as the end).
      if (count == 0 && request->announced && request->bodyRead < *request->announced)
        return request->DeliverError(HTTP_API_QUERY_DATA_AVAILABLE, HTTP_ERROR_CONNECTION_ERROR,
                                     true);
      request->Deliver(status, true, [&](const void*& data, std::uint32_t& length) {
        data = &count;
        length = sizeof(count);
      });
      return;
    }
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: {
      const std::uint32_t count =
          std::min<std::uint32_t>(infoLength, static_cast<std::uint32_t>(request->readBody.size()));
      request->bodyRead += count;
      request->Deliver(status, true, [&](const void*& data, std::uint32_t& length) {
        std::memcpy(request->readTarget, request->readBody.data(), count);
        data = request->readTarget;
        length = count;
      });
      return;
    }
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
      if (result != nullptr)
        request->DeliverError(result->dwResult, result->dwError, true);
      else
        request->operation.Release();
      return;
    }
    default:
      return;
  }
}

class WinHttpBackend final : public HttpBackend {
 public:
  explicit WinHttpBackend(const HttpTimeouts& timeouts)
      : m_timeouts(ScaleHttpTimeouts(timeouts, TimeScale())) {}

  ~WinHttpBackend() override {
    for (auto& object : m_handles.TakeAll()) {
      if (auto* request = std::get_if<std::shared_ptr<Request>>(&object))
        (*request)->CloseForCaller();
    }
  }

  HttpHandle Open(const HttpOpenParams& params) override {
    const bool named = params.accessType == HTTP_ACCESS_TYPE_NAMED_PROXY;
    if (named && params.proxy.empty()) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return kNullHttpHandle;
    }
    auto session = std::make_shared<Session>();
    if (!params.caBundle.empty()) {
      session->authorities = AuthorityFile::Load(params.caBundle);
      session->authoritiesUnreadable = !session->authorities;
    }
    const DWORD access = named ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY;
    session->winHttp.Reset(
        WinHttpOpen(Wide(params.agent), access, named ? Wide(params.proxy) : WINHTTP_NO_PROXY_NAME,
                    named && !params.bypass.empty() ? Wide(params.bypass) : WINHTTP_NO_PROXY_BYPASS,
                    (params.flags & HTTP_FLAG_ASYNC) != 0 ? WINHTTP_FLAG_ASYNC : 0));
    if (session->winHttp.Get() == nullptr || !ApplySessionOptions(session->winHttp.Get())) {
      HttpSetLastError(WinHttpError(GetLastError()));
      return kNullHttpHandle;
    }
    return m_handles.Add(std::move(session));
  }

  HttpHandle Connect(HttpHandle sessionHandle, const std::u16string& host,
                     std::uint16_t port) override {
    auto session = m_handles.Find<Session>(sessionHandle);
    if (!session)
      return kNullHttpHandle;
    if (host.empty()) {
      HttpSetLastError(HTTP_ERROR_INVALID_URL);
      return kNullHttpHandle;
    }
    auto connection = std::make_shared<Connection>();
    connection->session = session;
    connection->host = host;
    connection->winHttp.Reset(WinHttpConnect(session->winHttp.Get(), Wide(host), port, 0));
    if (connection->winHttp.Get() == nullptr) {
      HttpSetLastError(WinHttpError(GetLastError()));
      return kNullHttpHandle;
    }
    return m_handles.Add(std::move(connection));
  }

  HttpHandle OpenRequest(HttpHandle connectionHandle, const std::u16string& method,
                         const std::u16string& path, std::uint32_t flags) override {
    auto connection = m_handles.Find<Connection>(connectionHandle);
    if (!connection)
      return kNullHttpHandle;
    const std::u16string verb = method.empty() ? u"GET" : method;
    if (!IsHttpToken(HttpUtf16ToUtf8(verb))) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return kNullHttpHandle;
    }
    std::u16string object = path;
    if (object.empty() || object[0] != u'/')
      object.insert(object.begin(), u'/');
    // The request line takes the path as it stands: no blank or control character may split it.
    if (std::any_of(object.begin(), object.end(),
                    [](char16_t c) { return c <= 0x20 || c == 0x7F; })) {
      HttpSetLastError(HTTP_ERROR_INVALID_URL);
      return kNullHttpHandle;
    }
    auto request = std::make_shared<Request>();
    request->connection = connection;
    request->currentHost = connection->host;
    request->secure = (flags & HTTP_FLAG_SECURE) != 0;
    request->head = verb == u"HEAD";
    request->winHttp = WinHttpOpenRequest(connection->winHttp.Get(), Wide(verb), Wide(object),
                                          nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                          request->secure ? WINHTTP_FLAG_SECURE : 0);
    if (request->winHttp == nullptr) {
      HttpSetLastError(WinHttpError(GetLastError()));
      return kNullHttpHandle;
    }
    // Held before WinHTTP may call back about it: the closing notification lets it go.
    request->self = request;
    bool callbackSet = false;
    if (!ApplyRequestOptions(*request, callbackSet)) {
      HttpSetLastError(WinHttpError(GetLastError()));
      if (!callbackSet)
        request->self.reset();
      request->CloseWinHttp();
      return kNullHttpHandle;
    }
    return m_handles.Add(std::move(request));
  }

  bool SetContextValue(HttpHandle handle, void* context) override {
    auto request = m_handles.Find<Request>(handle);
    if (!request)
      return false;
    std::lock_guard lock(request->mutex);
    request->context = context;
    return true;
  }

  bool SetStatusCallback(HttpHandle handle, HttpStatusCallback callback,
                         std::uint32_t mask) override {
    auto request = m_handles.Find<Request>(handle);
    if (!request)
      return false;
    std::lock_guard lock(request->mutex);
    request->callback = callback;
    request->mask = mask;
    return true;
  }

  bool SendRequest(HttpHandle handle, const std::u16string& headers, const void* optional,
                   std::uint32_t optionalLength, std::uint64_t totalLength,
                   void* context) override {
    auto request = m_handles.Find<Request>(handle);
    if (!request)
      return false;
    if (optionalLength > totalLength || (optional == nullptr && optionalLength > 0) ||
        totalLength > std::numeric_limits<DWORD>::max()) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    {
      std::lock_guard lock(request->mutex);
      if (request->sendAccepted) {
        HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
        return false;
      }
      request->sendAccepted = true;
      request->context = context;
    }
    if (request->secure && request->connection->session->authoritiesUnreadable) {
      // Fails as a request that went out fails, with nothing sent.
      request->DeliverError(HTTP_API_SEND_REQUEST, HTTP_ERROR_SECURE_FAILURE, false);
      return true;
    }
    const auto* bytes = static_cast<const char*>(optional);
    return request->Begin(
        // WinHTTP reads the optional bytes until the send completes: they are ours until then.
        [&] { request->sendBody.assign(bytes, bytes + optionalLength); },
        [&] {
          return WinHttpSendRequest(
              request->winHttp, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : Wide(headers),
              static_cast<DWORD>(headers.size()),
              request->sendBody.empty() ? WINHTTP_NO_REQUEST_DATA : request->sendBody.data(),
              optionalLength, static_cast<DWORD>(totalLength),
              reinterpret_cast<DWORD_PTR>(request.get()));
        });
  }

  bool WriteData(HttpHandle handle, const void* data, std::uint32_t length) override {
    auto request = FindSent(handle);
    if (!request)
      return false;
    if (data == nullptr && length > 0) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    return request->Begin([&] { request->writeBody.assign(bytes, bytes + length); },
                          [&] {
                            return WinHttpWriteData(request->winHttp, request->writeBody.data(),
                                                    length, nullptr);
                          });
  }

  bool ReceiveResponse(HttpHandle handle) override {
    auto request = FindSent(handle);
    if (!request)
      return false;
    return request->Begin([] {}, [&] { return WinHttpReceiveResponse(request->winHttp, nullptr); });
  }

  bool QueryDataAvailable(HttpHandle handle) override {
    auto request = FindSent(handle);
    if (!request)
      return false;
    return request->Begin([] {},
                          [&] { return WinHttpQueryDataAvailable(request->winHttp, nullptr); });
  }

  bool ReadData(HttpHandle handle, void* buffer, std::uint32_t length) override {
    auto request = FindSent(handle);
    if (!request)
      return false;
    if (buffer == nullptr || length == 0) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    return request->Begin(
        [&] {
          {
            std::lock_guard lock(request->mutex);
            request->readTarget = static_cast<char*>(buffer);
          }
          if (request->readBody.size() < length) {
            request->readBody.resize(length);
            m_heldPeak.Record(request->readBody.size());
          }
        },
        [&] {
          return WinHttpReadData(request->winHttp, request->readBody.data(), length, nullptr);
        });
  }

  bool QueryRawHeaders(HttpHandle handle, char16_t* buffer, std::uint32_t* lengthInBytes) override {
    auto request = m_handles.Find<Request>(handle);
    if (!request)
      return false;
    if (lengthInBytes == nullptr) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    // The head is read only between operations: one in flight may still be filling it in.
    if (!request->operation.Claim())
      return false;
    DWORD length = buffer == nullptr ? 0 : *lengthInBytes;
    const bool read =
        WinHttpQueryHeaders(request->winHttp, WINHTTP_QUERY_RAW_HEADERS_CRLF,
                            WINHTTP_HEADER_NAME_BY_INDEX, buffer, &length, WINHTTP_NO_HEADER_INDEX);
    const DWORD error = GetLastError();
    request->operation.Release();
    if (!read) {
      *lengthInBytes = length;
      HttpSetLastError(error == ERROR_WINHTTP_INCORRECT_HANDLE_STATE ||
                               error == ERROR_WINHTTP_HEADER_NOT_FOUND
                           ? HTTP_ERROR_INCORRECT_HANDLE_STATE
                           : WinHttpError(error));
      return false;
    }
    *lengthInBytes = length;
    return true;
  }

  bool CloseHandle(HttpHandle handle) override {
    auto object = m_handles.Take(handle);
    if (!object)
      return false;
    if (auto* request = std::get_if<std::shared_ptr<Request>>(&*object))
      (*request)->CloseForCaller();
    // A session or connection handle closes once the last of its requests has let it go.
    return true;
  }

  std::size_t HeldPeak() const { return m_heldPeak.Get(); }

 private:
  bool ApplySessionOptions(HINTERNET session) const {
    const HttpTimeoutsMs ms = HttpTimeoutsInMs(m_timeouts);
    const int connect = ms.connect;
    const int silence = ms.silence;
    DWORD responseWait = static_cast<DWORD>(silence);
    // Redirects keep WinHTTP's own policy: followed, except from https to http.
    return WinHttpSetTimeouts(session, connect, connect, silence, silence) &&
           WinHttpSetOption(session, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseWait,
                            sizeof(responseWait));
  }

  static bool ApplyRequestOptions(Request& request, bool& callbackSet) {
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&request);
    if (!WinHttpSetOption(request.winHttp, WINHTTP_OPTION_CONTEXT_VALUE, &context,
                          sizeof(context))) {
      return false;
    }
    const DWORD notifications = WINHTTP_CALLBACK_FLAG_HANDLES | WINHTTP_CALLBACK_FLAG_SEND_REQUEST |
                                WINHTTP_CALLBACK_FLAG_REDIRECT |
                                WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS;
    if (WinHttpSetStatusCallback(request.winHttp, &OnWinHttpStatus, notifications, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
      return false;
    }
    callbackSet = true;
    if (request.secure && request.connection->session->authorities) {
      // The file's authorities are unknown to the system: the chain, its dates and the host name
      // are checked against the file before the request goes out (OnWinHttpStatus). The name is
      // ours to check too: WinHTTP under Wine knows no certificate for an IP address.
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
      if (!WinHttpSetOption(request.winHttp, WINHTTP_OPTION_SECURITY_FLAGS, &flags,
                            sizeof(flags))) {
        return false;
      }
    }
    return true;
  }

  std::shared_ptr<Request> FindSent(HttpHandle handle) {
    auto request = m_handles.Find<Request>(handle);
    if (!request)
      return nullptr;
    std::lock_guard lock(request->mutex);
    if (!request->sendAccepted || request->closed) {
      HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
      return nullptr;
    }
    return request;
  }

  HttpTimeouts m_timeouts;
  HeldBodyPeak m_heldPeak;
  HttpHandleTable<Session, Connection, Request> m_handles;
};

}  // namespace

std::shared_ptr<HttpBackend> CreateWinHttpBackend(const HttpTimeouts& timeouts) {
  return std::make_shared<WinHttpBackend>(timeouts);
}

std::size_t GetWinHttpHeldBodyPeak(const HttpBackend& backend) {
  const auto* winHttp = dynamic_cast<const WinHttpBackend*>(&backend);
  return winHttp != nullptr ? winHttp->HeldPeak() : 0;
}

}  // namespace orvyn::platform
