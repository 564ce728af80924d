#include "net/http/http_session.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_status_line.h"
#include "platform/http/default_http_backend.h"
#include "platform/http/http_utf16.h"

namespace orvyn::net {

namespace Errors = foundation::ErrorCodeStack;

HttpSession::HttpSession(std::shared_ptr<platform::HttpBackend> backend)
    : m_backend(backend ? std::move(backend) : platform::CreateDefaultHttpBackend()) {}

HttpSession::~HttpSession() {
  Close();
}

bool HttpSession::Open(const HttpSessionSettings& settings) {
  std::lock_guard lock(m_lock);
  if (m_handle.load() != platform::kNullHttpHandle) {
    Errors::ClearAndPush(ERR_HTTP_SESSION_ALREADY_OPEN);
    return false;
  }
  m_agent = settings.agent;
  m_proxy = settings.proxy;
  m_caBundle = settings.caBundle;

  platform::HttpOpenParams params;
  params.agent = platform::HttpUtf8ToUtf16(m_agent);
  if (!m_proxy.empty()) {
    params.accessType = platform::HTTP_ACCESS_TYPE_NAMED_PROXY;
    params.proxy = platform::HttpUtf8ToUtf16(m_proxy);
    params.bypass = u"<local>";
  } else {
    params.accessType = platform::HTTP_ACCESS_TYPE_NO_PROXY;
  }
  params.flags = platform::HTTP_FLAG_ASYNC;
  params.caBundle = m_caBundle;
  const platform::HttpHandle handle = m_backend->Open(params);
  if (handle == platform::kNullHttpHandle) {
    Errors::SetWin32Error(static_cast<int>(platform::HttpGetLastError()));
    return false;
  }
  m_handle = handle;
  return true;
}

void HttpSession::Close() {
  std::lock_guard lock(m_lock);
  if (m_handle.load() == platform::kNullHttpHandle)
    return;
  while (!m_active.empty()) {
    std::this_thread::yield();
    std::unique_ptr<HttpRequest> request = std::move(m_active.front());
    m_active.pop_front();
    request->Close();
    if (!request->IsIdle() || m_pumpDepth > 0)
      m_retiring.push_back(std::move(request));
  }
  // Inside a callback's pass the requests cannot be deleted here (the pass still holds them):
  // they only have to come to rest, and the pass deletes them at its end.
  auto busy = [this] {
    return m_pumpDepth > 0
               ? std::any_of(m_retiring.begin(), m_retiring.end(),
                             [](const auto& request) {
                               return request->IsInProgress() && !request->IsReportingFailure();
                             })
               : !m_retiring.empty();
  };
  while (busy()) {
    if (!Pump())
      WaitForEvents(ACTIVE_WAIT_MS);
  }
  m_backend->CloseHandle(m_handle.load());
  m_handle = platform::kNullHttpHandle;
}

void HttpSession::NoteEventQueued() {
  if (!m_eventNoted.exchange(true))
    m_eventWaiting.Set();
}

bool HttpSession::Pump() {
  std::lock_guard lock(m_lock);
  m_pumpPause = m_active.empty() ? m_idlePause.load() : 0;
  // Reset before the flag is cleared and before anything is taken: an event queued from here on
  // is either taken by this pass or sets the event again for the wait after it.
  m_eventWaiting.Reset();
  m_eventNoted = false;

  // Requests stay alive for the whole pass: a callback that releases one only moves it to the
  // retiring list (see ReleaseRequest), and nothing is deleted before step 3.
  std::vector<HttpRequest*> pass;
  pass.reserve(m_active.size() + m_retiring.size());
  for (auto& request : m_active)
    pass.push_back(request.get());
  for (auto& request : m_retiring)
    pass.push_back(request.get());
  int busy = 0;
  ++m_pumpDepth;
  for (HttpRequest* request : pass) {
    if (request->Pump())
      ++busy;
  }
  --m_pumpDepth;

  if (m_pumpDepth == 0) {
    for (auto it = m_retiring.begin(); it != m_retiring.end();) {
      if ((*it)->IsInProgress()) {
        ++it;
        continue;
      }
      (*it)->Close();
      it = m_retiring.erase(it);
    }
  }
  Errors::Clear();
  return busy > 0;
}

HttpRequest* HttpSession::CreateRequest() {
  std::lock_guard lock(m_lock);
  if (m_handle.load() == platform::kNullHttpHandle) {
    Errors::ClearAndPush(ERR_HTTP_SESSION_NOT_OPEN);
    return nullptr;
  }
  m_active.push_back(std::make_unique<HttpRequest>(*this));
  return m_active.back().get();
}

void HttpSession::ReleaseRequest(HttpRequest*& request) {
  std::lock_guard lock(m_lock);
  auto it =
      std::find_if(m_active.begin(), m_active.end(),
                   [&](const std::unique_ptr<HttpRequest>& held) { return held.get() == request; });
  if (it == m_active.end())
    return;
  std::unique_ptr<HttpRequest> owned = std::move(*it);
  m_active.erase(it);
  owned->Close();
  if (!owned->IsIdle() || m_pumpDepth > 0)
    m_retiring.push_back(std::move(owned));
  request = nullptr;
}

platform::HttpHandle HttpSession::Connect(const HttpUrlParts& parts) {
  const char* text = parts.port.c_str();
  const std::int32_t port = ReadHttpDecimal(text, text + parts.port.size());
  if (port < 0 || port > 65535) {
    platform::HttpSetLastError(platform::HTTP_ERROR_INVALID_URL);
    return platform::kNullHttpHandle;
  }
  return m_backend->Connect(m_handle.load(), platform::HttpUtf8ToUtf16(parts.host),
                            static_cast<std::uint16_t>(port));
}

}  // namespace orvyn::net
