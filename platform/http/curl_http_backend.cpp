#include "platform/http/curl_http_backend.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/core/broken_pipe.h"
#include "platform/core/time_scale.h"
#include "platform/http/curl_error_map.h"
#include "platform/http/held_body_peak.h"
#include "platform/http/http_handle_table.h"
#include "platform/http/http_token.h"
#include "platform/http/http_utf16.h"
#include "platform/http/receive_ring.h"

namespace orvyn::platform {

namespace {

// Body bytes held for the reader before the transfer is paused (the reader's receive buffer).
constexpr std::size_t kPendingCap = 1u << 20;
// A paused transfer resumes once this much room is free again: one write of libcurl's.
constexpr std::size_t kResumeRoom = CURL_MAX_WRITE_SIZE;
// The size of libcurl's own receive buffer: fewer, larger socket reads.
constexpr long kCurlBufferSize = 256L * 1024L;
// A response head larger than this is refused.
constexpr std::size_t kMaxHeadBytes = 256u * 1024u;
// Redirects followed in a row for one request; a further one fails it as a failed redirect.
constexpr int kMaxRedirects = 10;

void EnsureCurlGlobal() {
  static const bool initialised = [] {
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }();
  (void)initialised;
}

struct Session;
void RunSession(const std::shared_ptr<Session>& session);

struct Request;
bool FollowRedirect(Session& session, Request& request);

// The session whose backend thread this is; null on every other thread.
thread_local const Session* tBackendSession = nullptr;

struct Request {
  HttpHandle handle = kNullHttpHandle;
  std::shared_ptr<Session> session;
  std::string url;
  std::string method;
  bool bypassProxy = false;

  // Set by user threads before the request is sent; read under the session mutex.
  HttpStatusCallback callback = nullptr;
  std::uint32_t mask = 0;
  void* context = nullptr;
  bool sendAccepted = false;

  // Response head; written on the backend thread, read by QueryRawHeaders, both under the mutex.
  std::string rawHead;
  bool headDone = false;
  bool informational = false;
  // Where the transfer goes on once the redirect being received has ended; empty otherwise.
  std::string redirectTo;
  // The redirect being received is one that is not followed: the request fails once it ends.
  bool redirectRefused = false;

  // From here on: backend thread only.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  bool inMulti = false;
  std::vector<char> upload;
  std::size_t uploadOffset = 0;
  std::uint64_t uploadTotal = 0;
  std::uint64_t uploadGiven = 0;
  bool uploadPaused = false;
  bool sendCompletePending = false;
  bool writeCompletePending = false;
  bool receiveRequested = false;
  bool headNotified = false;
  ReceiveRing pending;
  bool receivePaused = false;
  bool queryOutstanding = false;
  char* readBuffer = nullptr;
  std::uint32_t readLength = 0;
  bool readOutstanding = false;
  bool finished = false;
  CURLcode result = CURLE_OK;
  bool errorReported = false;
  bool closed = false;
  std::string currentUrl;
  int redirects = 0;

  std::size_t PendingBytes() const { return pending.Size(); }
  bool UploadDrained() const { return uploadOffset >= upload.size(); }
};

struct Session : std::enable_shared_from_this<Session> {
  HttpOpenParams params;
  std::string agent;
  std::string proxy;
  bool bypassLocal = false;
  HttpTimeouts timeouts;
  CURLM* multi = nullptr;
  // The largest receive storage any request of the backend has held; shared by its sessions.
  std::shared_ptr<HeldBodyPeak> heldPeak;

  std::mutex mutex;
  std::deque<std::function<void()>> commands;
  bool accepting = true;
  bool stopping = false;
  // The multi handle and the thread come with the first command, as the service we stand in for
  // readies its TLS only for a request: a session that is opened but never sends (the updater's,
  // which only installs) loads no TLS tables, which take megabytes, and runs no thread.
  bool started = false;
  std::atomic<bool> exited{false};
  std::thread thread;
  std::thread::id threadId;

  // Backend thread only.
  std::vector<std::shared_ptr<Request>> live;

  ~Session() {
    if (multi != nullptr)
      curl_multi_cleanup(multi);
  }

  bool Post(std::function<void()> command) {
    {
      std::lock_guard lock(mutex);
      if (!accepting || !StartLocked())
        return false;
      commands.push_back(std::move(command));
    }
    curl_multi_wakeup(multi);
    return true;
  }

  // With the mutex held.
  bool StartLocked() {
    if (started)
      return true;
    EnsureCurlGlobal();
    multi = curl_multi_init();
    if (multi == nullptr) {
      // Nothing will run: every later command is refused and requests close on their caller.
      accepting = false;
      exited = true;
      return false;
    }
    thread = std::thread([self = shared_from_this()] { RunSession(self); });
    threadId = thread.get_id();
    started = true;
    return true;
  }
};

struct Connection {
  std::shared_ptr<Session> session;
  std::string host;
  std::uint16_t port = 0;
};

// ---- Notifications (backend thread, no lock held) ----

void Notify(Request& request, std::uint32_t status, const void* info, std::uint32_t length) {
  HttpStatusCallback callback;
  void* context;
  std::uint32_t mask;
  {
    std::lock_guard lock(request.session->mutex);
    callback = request.callback;
    context = request.context;
    mask = request.mask;
  }
  if (request.closed || callback == nullptr || (mask & status) == 0)
    return;
  callback(request.handle, context, status, info, length);
}

void ReportError(Request& request, std::uint64_t api) {
  if (request.errorReported)
    return;
  request.errorReported = true;
  HttpAsyncResult result;
  result.api = api;
  result.error = request.result == CURLE_OK ? HTTP_ERROR_INVALID_SERVER_RESPONSE
                                            : MapCurlCodeToHttpError(request.result);
  Notify(request, HTTP_CALLBACK_STATUS_REQUEST_ERROR, &result, sizeof(result));
}

void UpdatePause(Request& request) {
  if (request.easy == nullptr || !request.inMulti)
    return;
  int bits =
      (request.receivePaused ? CURLPAUSE_RECV : 0) | (request.uploadPaused ? CURLPAUSE_SEND : 0);
  curl_easy_pause(request.easy, bits);
}

// Moves a request along: every pending operation whose outcome is known is completed.
void Advance(Request& request) {
  if (request.closed || request.errorReported)
    return;
  const bool failed = request.finished && request.result != CURLE_OK;

  if (request.sendCompletePending) {
    if (failed)
      return ReportError(request, HTTP_API_SEND_REQUEST);
    if (request.UploadDrained() || request.finished) {
      request.sendCompletePending = false;
      Notify(request, HTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, nullptr, 0);
    }
  }
  if (request.writeCompletePending) {
    if (failed)
      return ReportError(request, HTTP_API_WRITE_DATA);
    if (request.UploadDrained() || request.finished) {
      request.writeCompletePending = false;
      Notify(request, HTTP_CALLBACK_STATUS_WRITE_COMPLETE, nullptr, 0);
    }
  }
  if (request.receiveRequested && !request.headNotified) {
    bool headDone;
    {
      std::lock_guard lock(request.session->mutex);
      headDone = request.headDone;
    }
    if (headDone) {
      request.headNotified = true;
      Notify(request, HTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, nullptr, 0);
    } else if (request.finished) {
      return ReportError(request, HTTP_API_RECEIVE_RESPONSE);
    }
  }
  if (request.queryOutstanding) {
    if (request.PendingBytes() > 0) {
      request.queryOutstanding = false;
      auto count = static_cast<std::uint32_t>(
          std::min<std::size_t>(request.PendingBytes(), std::numeric_limits<std::uint32_t>::max()));
      Notify(request, HTTP_CALLBACK_STATUS_DATA_AVAILABLE, &count, sizeof(count));
    } else if (failed) {
      return ReportError(request, HTTP_API_QUERY_DATA_AVAILABLE);
    } else if (request.finished) {
      request.queryOutstanding = false;
      std::uint32_t zero = 0;
      Notify(request, HTTP_CALLBACK_STATUS_DATA_AVAILABLE, &zero, sizeof(zero));
    }
  }
  if (request.readOutstanding) {
    if (request.PendingBytes() > 0 || (request.finished && !failed)) {
      const std::size_t take = request.pending.Read(request.readBuffer, request.readLength);
      request.readOutstanding = false;
      char* buffer = request.readBuffer;
      request.readBuffer = nullptr;
      if (request.receivePaused && request.PendingBytes() + kResumeRoom <= kPendingCap) {
        request.receivePaused = false;
        UpdatePause(request);
      }
      Notify(request, HTTP_CALLBACK_STATUS_READ_COMPLETE, buffer, static_cast<std::uint32_t>(take));
    } else if (failed) {
      return ReportError(request, HTTP_API_READ_DATA);
    }
  }
}

// ---- libcurl callbacks (backend thread, inside curl) ----

int StatusOfHead(const std::string& head) {
  const auto blank = head.find(' ');
  if (blank == std::string::npos)
    return 0;
  return std::atoi(head.c_str() + blank + 1);
}

// The absolute address that the Location header of the head received names, resolved against
// the address it answered; empty without one.
std::string RedirectTarget(const Request& request) {
  std::string location;
  size_t start = request.rawHead.find("\r\n");
  while (start != std::string::npos && location.empty()) {
    start += 2;
    const size_t end = request.rawHead.find("\r\n", start);
    const std::string line = request.rawHead.substr(start, end - start);
    if (line.size() > 9 && strncasecmp(line.c_str(), "Location:", 9) == 0) {
      const size_t value = line.find_first_not_of(" \t", 9);
      if (value != std::string::npos)
        location = line.substr(value, line.find_last_not_of(" \t") + 1 - value);
    }
    start = end;
  }
  if (location.empty())
    return {};
  CURLU* url = curl_url();
  if (url == nullptr)
    return {};
  std::string resolved;
  char* text = nullptr;
  if (curl_url_set(url, CURLUPART_URL, request.currentUrl.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
    resolved = text;
  }
  curl_free(text);
  curl_url_cleanup(url);
  return resolved;
}

bool IsFollowedStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HasScheme(const std::string& url, const char* scheme) {
  const size_t length = std::strlen(scheme);
  return url.size() > length && url[length] == ':' && strncasecmp(url.c_str(), scheme, length) == 0;
}

enum class RedirectRule { Follow, Fail, Answer };

// As the service we stand in for: a redirect is followed, at most ten in a row, unless it leaves
// https for http or goes to neither; those end the request as a failed redirect. A request whose
// body has been sent is followed only where the redirect turns it into a GET (301, 302, 303): its
// body cannot be sent again, so a 307 or 308 to it is its answer.
RedirectRule RuleFor(const Request& request, const std::string& target) {
  if (request.redirects >= kMaxRedirects)
    return RedirectRule::Fail;
  if (!HasScheme(target, "https") && !HasScheme(target, "http"))
    return RedirectRule::Fail;
  if (HasScheme(request.currentUrl, "https") && !HasScheme(target, "https"))
    return RedirectRule::Fail;
  const bool bodiless = request.method == "GET" || request.method == "HEAD";
  return bodiless || StatusOfHead(request.rawHead) <= 303 ? RedirectRule::Follow
                                                          : RedirectRule::Answer;
}

size_t OnCurlHeader(char* data, size_t size, size_t count, void* user) {
  auto& request = *static_cast<Request*>(user);
  const size_t bytes = size * count;
  std::string line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  std::lock_guard lock(request.session->mutex);
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new status line starts a new head: interim (1xx) heads are dropped.
    request.rawHead = line + "\r\n";
    request.headDone = false;
    const auto blank = line.find(' ');
    request.informational =
        blank != std::string::npos && blank + 1 < line.size() && line[blank + 1] == '1';
    return bytes;
  }
  if (line.empty()) {
    if (request.informational)
      return bytes;
    if (IsFollowedStatus(StatusOfHead(request.rawHead))) {
      std::string target = RedirectTarget(request);
      switch (target.empty() ? RedirectRule::Answer : RuleFor(request, target)) {
        case RedirectRule::Follow:
          // The answer is the redirect's target's: this head and its body are passed over.
          request.redirectTo = std::move(target);
          return bytes;
        case RedirectRule::Fail:
          request.redirectRefused = true;
          return bytes;
        case RedirectRule::Answer:
          break;
      }
    }
    request.rawHead += "\r\n";
    request.headDone = true;
    return bytes;
  }
  if (request.rawHead.size() + line.size() > kMaxHeadBytes)
    return 0;
  request.rawHead += line;
  request.rawHead += "\r\n";
  return bytes;
}

size_t OnCurlWrite(char* data, size_t size, size_t count, void* user) {
  auto& request = *static_cast<Request*>(user);
  const size_t bytes = size * count;
  if (!request.redirectTo.empty() || request.redirectRefused)
    return bytes;
  // Backpressure: a reader that lags pauses the transfer instead of letting the body pile up. A
  // write larger than the whole allowance is still taken into an empty ring, or nothing would move.
  if (request.PendingBytes() > 0 && request.PendingBytes() + bytes > kPendingCap) {
    request.receivePaused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  request.pending.Write(data, bytes);
  request.session->heldPeak->Record(request.pending.Capacity());
  return bytes;
}

size_t OnCurlRead(char* buffer, size_t size, size_t count, void* user) {
  auto& request = *static_cast<Request*>(user);
  const size_t room = size * count;
  const size_t available = request.upload.size() - request.uploadOffset;
  if (available == 0) {
    if (request.uploadGiven >= request.uploadTotal)
      return 0;
    request.uploadPaused = true;
    return CURL_READFUNC_PAUSE;
  }
  const size_t take = std::min(room, available);
  std::memcpy(buffer, request.upload.data() + request.uploadOffset, take);
  request.uploadOffset += take;
  request.uploadGiven += take;
  if (request.uploadOffset == request.upload.size()) {
    request.upload.clear();
    request.uploadOffset = 0;
  }
  return take;
}

// ---- Backend thread ----

void ReleaseEasy(Session& session, Request& request) {
  if (request.easy != nullptr) {
    if (request.inMulti)
      curl_multi_remove_handle(session.multi, request.easy);
    curl_easy_cleanup(request.easy);
    request.easy = nullptr;
    request.inMulti = false;
  }
  if (request.headerList != nullptr) {
    curl_slist_free_all(request.headerList);
    request.headerList = nullptr;
  }
}

void RunSession(const std::shared_ptr<Session>& session) {
  tBackendSession = session.get();
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(session->mutex);
      batch.swap(session->commands);
      if (batch.empty() && session->stopping) {
        session->accepting = false;
        break;
      }
    }
    for (auto& command : batch)
      command();

    int running = 0;
    curl_multi_perform(session->multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(session->multi, &left)) {
      if (message->msg != CURLMSG_DONE)
        continue;
      Request* request = nullptr;
      if (curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request) != CURLE_OK ||
          request == nullptr) {
        continue;
      }
      curl_multi_remove_handle(session->multi, request->easy);
      request->inMulti = false;
      if (message->data.result == CURLE_OK && !request->redirectTo.empty() &&
          FollowRedirect(*session, *request)) {
        continue;
      }
      request->finished = true;
      request->result = message->data.result;
      // A redirect not followed ends as the service we stand in for ends it (12156).
      if (request->result == CURLE_OK && request->redirectRefused)
        request->result = CURLE_TOO_MANY_REDIRECTS;
    }
    // Advance works on a copy: a notification may close a request and shrink the list.
    auto live = session->live;
    for (auto& request : live)
      Advance(*request);

    bool more;
    {
      std::lock_guard lock(session->mutex);
      more = !session->commands.empty();
    }
    if (!more)
      curl_multi_poll(session->multi, nullptr, 0, 100, nullptr);
  }
  for (auto& request : session->live)
    ReleaseEasy(*session, *request);
  session->live.clear();
  session->exited = true;
}

bool ContainsHeader(const std::vector<std::string>& lines, const char* name) {
  const size_t length = std::strlen(name);
  for (const auto& line : lines) {
    if (line.size() > length && line[length] == ':' && strncasecmp(line.c_str(), name, length) == 0)
      return true;
  }
  return false;
}

// Adds a line to a header list; false, with the list as it was, when libcurl cannot.
bool AppendHeader(curl_slist*& list, const char* line) {
  curl_slist* grown = curl_slist_append(list, line);
  if (grown == nullptr)
    return false;
  list = grown;
  return true;
}

// Builds the easy handle of a request that is being sent. Runs on the backend thread. Every
// option must take: a request never goes out without one it was meant to have (verification, no
// redirects of its own, time-outs, the caller's headers), so a refused option fails the set-up.
bool SetUpTransfer(Session& session, Request& request, const std::vector<std::string>& lines) {
  request.easy = curl_easy_init();
  if (request.easy == nullptr)
    return false;
  CURL* easy = request.easy;
  CURLcode refused = CURLE_OK;
  // Keeps the first refusal; curl_easy_setopt stays a macro at each call so its type checks hold.
  auto take = [&refused](CURLcode result) {
    if (refused == CURLE_OK)
      refused = result;
  };
  take(curl_easy_setopt(easy, CURLOPT_PRIVATE, &request));
  request.currentUrl = request.url;
  take(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
  take(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  take(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  take(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
  take(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  take(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  take(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, session.timeouts.connectMs));
  take(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
  take(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, session.timeouts.lowSpeedSeconds));
  take(curl_easy_setopt(easy, CURLOPT_TIMEOUT, 0L));
  take(curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L));
  if (!session.agent.empty())
    take(curl_easy_setopt(easy, CURLOPT_USERAGENT, session.agent.c_str()));
  // An empty proxy text also keeps the environment's proxy settings out.
  const bool useProxy = !session.proxy.empty() && !request.bypassProxy;
  take(curl_easy_setopt(easy, CURLOPT_PROXY, useProxy ? session.proxy.c_str() : ""));
  take(curl_easy_setopt(easy, CURLOPT_NOPROXY, ""));
  take(curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  take(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  take(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!session.params.caBundle.empty())
    take(curl_easy_setopt(easy, CURLOPT_CAINFO, session.params.caBundle.c_str()));
  take(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnCurlHeader));
  take(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request));
  take(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnCurlWrite));
  take(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request));
  take(curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kCurlBufferSize));

  if (request.method == "HEAD") {
    take(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
  } else if (request.uploadTotal > 0 || request.method == "POST" || request.method == "PUT") {
    take(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    take(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                          static_cast<curl_off_t>(request.uploadTotal)));
    take(curl_easy_setopt(easy, CURLOPT_READFUNCTION, &OnCurlRead));
    take(curl_easy_setopt(easy, CURLOPT_READDATA, &request));
  } else {
    take(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  }
  take(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()));

  bool listed = true;
  for (const auto& line : lines)
    listed = listed && AppendHeader(request.headerList, line.c_str());
  // libcurl's own defaults that the service we stand in for never sends.
  for (const char* name : {"Accept", "Expect", "Content-Type"}) {
    if (!ContainsHeader(lines, name))
      listed = listed && AppendHeader(request.headerList, (std::string(name) + ":").c_str());
  }
  take(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headerList));

  if (!listed || refused != CURLE_OK)
    return false;
  if (curl_multi_add_handle(session.multi, easy) != CURLM_OK)
    return false;
  request.inMulti = true;
  return true;
}

// Sends the request again to where its redirect points, on the same handle: the caller's
// headers, time-outs and verification stay. A 301, 302 or 303 turns a request into a GET.
bool FollowRedirect(Session& session, Request& request) {
  const int status = StatusOfHead(request.rawHead);
  {
    std::lock_guard lock(session.mutex);
    request.currentUrl = request.redirectTo;
    request.redirectTo.clear();
    request.rawHead.clear();
    request.headDone = false;
  }
  ++request.redirects;
  CURL* easy = request.easy;
  bool taken = curl_easy_setopt(easy, CURLOPT_URL, request.currentUrl.c_str()) == CURLE_OK;
  if (status <= 303 && request.method != "GET" && request.method != "HEAD") {
    request.method = "GET";
    taken = taken && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET") == CURLE_OK;
  }
  if (!taken || curl_multi_add_handle(session.multi, easy) != CURLM_OK)
    return false;
  request.inMulti = true;
  return true;
}

std::vector<std::string> SplitHeaderLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!current.empty())
        lines.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty())
    lines.push_back(current);
  return lines;
}

class CurlHttpBackend final : public HttpBackend {
 public:
  explicit CurlHttpBackend(const HttpTimeouts& timeouts)
      : m_timeouts(ScaleHttpTimeouts(timeouts, TimeScale())) {
    IgnoreBrokenPipeSignal();
  }

  ~CurlHttpBackend() override {
    for (auto& object : m_handles.TakeAll()) {
      if (auto* session = std::get_if<std::shared_ptr<Session>>(&object))
        StopSession(*session);
    }
  }

  HttpHandle Open(const HttpOpenParams& params) override {
    if (params.accessType == HTTP_ACCESS_TYPE_NAMED_PROXY && params.proxy.empty()) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return kNullHttpHandle;
    }
    auto session = std::make_shared<Session>();
    session->params = params;
    session->agent = HttpUtf16ToUtf8(params.agent);
    if (params.accessType == HTTP_ACCESS_TYPE_NAMED_PROXY)
      session->proxy = HttpUtf16ToUtf8(params.proxy);
    session->bypassLocal = params.bypass.find(u"<local>") != std::u16string::npos;
    session->timeouts = m_timeouts;
    session->heldPeak = m_heldPeak;
    return Add(session);
  }

  HttpHandle Connect(HttpHandle sessionHandle, const std::u16string& host,
                     std::uint16_t port) override {
    auto session = Find<Session>(sessionHandle);
    if (!session)
      return kNullHttpHandle;
    std::string hostText = HttpUtf16ToUtf8(host);
    if (hostText.empty()) {
      HttpSetLastError(HTTP_ERROR_INVALID_URL);
      return kNullHttpHandle;
    }
    auto connection = std::make_shared<Connection>();
    connection->session = session;
    connection->host = hostText;
    connection->port = port;
    return Add(connection);
  }

  HttpHandle OpenRequest(HttpHandle connectionHandle, const std::u16string& method,
                         const std::u16string& path, std::uint32_t flags) override {
    auto connection = Find<Connection>(connectionHandle);
    if (!connection)
      return kNullHttpHandle;
    auto request = std::make_shared<Request>();
    request->session = connection->session;
    request->method = method.empty() ? "GET" : HttpUtf16ToUtf8(method);
    if (!IsHttpToken(request->method)) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return kNullHttpHandle;
    }
    std::string object = HttpUtf16ToUtf8(path);
    if (object.empty() || object[0] != '/')
      object.insert(object.begin(), '/');
    const bool secure = (flags & HTTP_FLAG_SECURE) != 0;
    std::string url = secure ? "https://" : "http://";
    url += connection->host;
    if (connection->port != 0)
      url += ":" + std::to_string(connection->port);
    url += object;
    if (!IsValidUrl(url)) {
      HttpSetLastError(HTTP_ERROR_INVALID_URL);
      return kNullHttpHandle;
    }
    request->url = url;
    request->bypassProxy =
        connection->session->bypassLocal && connection->host.find('.') == std::string::npos;
    return Add(request);
  }

  bool SetContextValue(HttpHandle handle, void* context) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    std::lock_guard lock(request->session->mutex);
    request->context = context;
    return true;
  }

  bool SetStatusCallback(HttpHandle handle, HttpStatusCallback callback,
                         std::uint32_t mask) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    std::lock_guard lock(request->session->mutex);
    request->callback = callback;
    request->mask = mask;
    return true;
  }

  bool SendRequest(HttpHandle handle, const std::u16string& headers, const void* optional,
                   std::uint32_t optionalLength, std::uint64_t totalLength,
                   void* context) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    if (optionalLength > totalLength || (optional == nullptr && optionalLength > 0)) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    {
      std::lock_guard lock(request->session->mutex);
      if (request->sendAccepted) {
        HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
        return false;
      }
      request->sendAccepted = true;
      request->context = context;
    }
    std::vector<std::string> lines = SplitHeaderLines(HttpUtf16ToUtf8(headers));
    std::vector<char> body;
    if (optionalLength > 0) {
      const auto* bytes = static_cast<const char*>(optional);
      body.assign(bytes, bytes + optionalLength);
    }
    auto session = request->session;
    bool posted = session->Post(
        [session, request, lines = std::move(lines), body = std::move(body), totalLength] {
          if (request->closed)
            return;
          request->upload = body;
          request->uploadTotal = totalLength;
          request->sendCompletePending = true;
          session->live.push_back(request);
          if (!SetUpTransfer(*session, *request, lines)) {
            ReleaseEasy(*session, *request);
            request->finished = true;
            request->result = CURLE_FAILED_INIT;
          }
        });
    if (!posted) {
      HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
      return false;
    }
    return true;
  }

  bool WriteData(HttpHandle handle, const void* data, std::uint32_t length) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    if (data == nullptr && length > 0) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    std::vector<char> bytes(static_cast<const char*>(data),
                            static_cast<const char*>(data) + length);
    return PostOrFail(request, [request, bytes = std::move(bytes)] {
      request->upload.insert(request->upload.end(), bytes.begin(), bytes.end());
      request->writeCompletePending = true;
      if (request->uploadPaused) {
        request->uploadPaused = false;
        UpdatePause(*request);
      }
    });
  }

  bool ReceiveResponse(HttpHandle handle) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    return PostOrFail(request, [request] { request->receiveRequested = true; });
  }

  bool QueryDataAvailable(HttpHandle handle) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    return PostOrFail(request, [request] { request->queryOutstanding = true; });
  }

  bool ReadData(HttpHandle handle, void* buffer, std::uint32_t length) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    if (buffer == nullptr || length == 0) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    return PostOrFail(request, [request, buffer, length] {
      request->readBuffer = static_cast<char*>(buffer);
      request->readLength = length;
      request->readOutstanding = true;
    });
  }

  bool QueryRawHeaders(HttpHandle handle, char16_t* buffer, std::uint32_t* lengthInBytes) override {
    auto request = Find<Request>(handle);
    if (!request)
      return false;
    if (lengthInBytes == nullptr) {
      HttpSetLastError(HTTP_ERROR_INVALID_PARAMETER);
      return false;
    }
    std::u16string head;
    {
      std::lock_guard lock(request->session->mutex);
      if (!request->headDone) {
        HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
        return false;
      }
      head = HttpUtf8ToUtf16(request->rawHead);
    }
    const auto needed = static_cast<std::uint32_t>(head.size() * sizeof(char16_t));
    if (buffer == nullptr || *lengthInBytes < needed + sizeof(char16_t)) {
      *lengthInBytes = needed;
      HttpSetLastError(HTTP_ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    std::memcpy(buffer, head.data(), needed);
    buffer[head.size()] = u'\0';
    *lengthInBytes = needed;
    return true;
  }

  std::size_t HeldPeak() const { return m_heldPeak->Get(); }

  bool CloseHandle(HttpHandle handle) override {
    auto object = m_handles.Take(handle);
    if (!object)
      return false;
    if (auto* session = std::get_if<std::shared_ptr<Session>>(&*object)) {
      StopSession(*session);
    } else if (auto* request = std::get_if<std::shared_ptr<Request>>(&*object)) {
      CloseRequest(*request);
    }
    return true;
  }

 private:
  static bool IsValidUrl(const std::string& url) {
    EnsureCurlGlobal();
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
      return false;
    const bool valid = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(parsed);
    return valid;
  }

  static void StopSession(const std::shared_ptr<Session>& session) {
    {
      std::lock_guard lock(session->mutex);
      session->stopping = true;
      if (!session->started) {
        // Never started: nothing to wait for, and nothing may start it any more.
        session->accepting = false;
        session->exited = true;
        return;
      }
    }
    curl_multi_wakeup(session->multi);
    if (!session->thread.joinable())
      return;
    if (std::this_thread::get_id() == session->threadId) {
      session->thread.detach();  // the thread keeps the session alive until it ends
    } else {
      session->thread.join();
    }
  }

  static void CloseRequest(const std::shared_ptr<Request>& request) {
    auto session = request->session;
    auto close = [session, request] {
      ReleaseEasy(*session, *request);
      auto& live = session->live;
      live.erase(std::remove(live.begin(), live.end(), request), live.end());
      Notify(*request, HTTP_CALLBACK_STATUS_HANDLE_CLOSING, &request->handle, sizeof(HttpHandle));
      request->closed = true;
    };
    if (session->Post(close))
      return;
    // The session's thread has stopped (or is stopping): once it is gone, close here.
    while (!session->exited.load())
      std::this_thread::yield();
    close();
  }

  static bool PostOrFail(const std::shared_ptr<Request>& request, std::function<void()> command) {
    {
      std::lock_guard lock(request->session->mutex);
      if (!request->sendAccepted) {
        HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
        return false;
      }
    }
    // Asked from inside a notification on the backend thread itself (the read that follows a
    // data-available notification, the first query after the head): done at once, so the
    // request moves on in the same pass instead of waiting for another turn of the loop.
    if (tBackendSession == request->session.get()) {
      if (!request->closed)
        command();
      return true;
    }
    auto wrapped = [request, command = std::move(command)] {
      if (!request->closed)
        command();
    };
    if (!request->session->Post(std::move(wrapped))) {
      HttpSetLastError(HTTP_ERROR_INCORRECT_HANDLE_STATE);
      return false;
    }
    return true;
  }

  template <typename T>
  HttpHandle Add(std::shared_ptr<T> object) {
    return m_handles.Add(std::move(object));
  }

  template <typename T>
  std::shared_ptr<T> Find(HttpHandle handle) {
    return m_handles.Find<T>(handle);
  }

  HttpTimeouts m_timeouts;
  std::shared_ptr<HeldBodyPeak> m_heldPeak = std::make_shared<HeldBodyPeak>();
  HttpHandleTable<Session, Connection, Request> m_handles;
};

}  // namespace

std::shared_ptr<HttpBackend> CreateCurlHttpBackend(const HttpTimeouts& timeouts) {
  return std::make_shared<CurlHttpBackend>(timeouts);
}

std::size_t GetCurlHeldBodyPeak(const HttpBackend& backend) {
  const auto* curl = dynamic_cast<const CurlHttpBackend*>(&backend);
  return curl != nullptr ? curl->HeldPeak() : 0;
}

}  // namespace orvyn::platform
