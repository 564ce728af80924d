/*
 * Runs one POST at a time and holds its answer until it is collected. Send sets the callbacks,
 * publishes the request under m_requestLock and starts it; the callbacks check the status and
 * gather the body, and TakeResult hands the body over once IsBusy is false. IsBusy and
 * ReleaseRequest take the lock themselves, and it is not recursive, so neither may be called with
 * it held.
 */
#include "patch/client/patch_token_request.h"

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "patch/client/patch_client_errors.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;

PatchTokenRequest::PatchTokenRequest(net::HttpSession& session, const PatchEndpoint& endpoint)
    : m_session(session), m_endpoint(endpoint) {}

PatchTokenRequest::~PatchTokenRequest() {
  ReleaseRequest();
}

void PatchTokenRequest::ReleaseRequest() {
  // Held across the session call, so that Cancel on another thread cannot reach a request while it
  // is being released.
  std::lock_guard lock(m_requestLock);
  if (m_request != nullptr)
    m_session.ReleaseRequest(m_request);
  m_request = nullptr;
}

bool PatchTokenRequest::IsBusy() {
  std::lock_guard lock(m_requestLock);
  return m_request != nullptr && m_request->IsInProgress();
}

void PatchTokenRequest::Cancel() {
  std::lock_guard lock(m_requestLock);
  if (m_request != nullptr)
    m_request->Cancel();
}

bool PatchTokenRequest::Send(const PatchTokenRequestData& data) {
  Errors::Clear();
  if (IsBusy()) {
    Errors::Push(ERR_TOKEN_BUSY);
    return false;
  }
  ReleaseRequest();
  net::HttpRequest* request = m_session.CreateRequest();
  if (request == nullptr) {
    Errors::Push(ERR_TOKEN_CREATE);
    return false;
  }
  m_responseBody.clear();
  request->SetOnHeaders(
      [](net::HttpRequest&, const net::HttpStatusLine& status, const net::HttpHeaderMap&) {
        const int code = status.GetStatusCode();
        if (code >= 200 && code <= 299)
          return true;
        Errors::Push(code);
        return false;
      });
  request->SetOnData([this](net::HttpRequest&, const std::uint8_t* bytes, std::size_t count) {
    // The stored body never exceeds MAX_ANSWER_SIZE, so the subtraction cannot wrap. With 65,000
    // bytes held, 536 more fit and 537 fail the request.
    if (count > MAX_ANSWER_SIZE - m_responseBody.size())
      return false;
    m_responseBody.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  });
  {
    // Published before Open, so that Cancel can already reach the request while it is opening.
    std::lock_guard lock(m_requestLock);
    m_request = request;
  }
  if (!request->Open(EndpointUrl(m_endpoint).c_str(), "POST")) {
    ReleaseRequest();
    Errors::Push(ERR_TOKEN_OPEN);
    return false;
  }
  // The header and body are members, so the pointers passed to the request still point at live
  // text after this function returns.
  m_headerText = std::string("X-Patch-Unique-Id: ") + data.uniqueId.CStr();
  m_body.assign(data.patchUrl.CStr(), data.patchUrl.ByteLength());
  const void* body = m_body.empty() ? nullptr : m_body.data();
  if (!request->Send(m_headerText.c_str(), body, m_body.size(), m_body.size(), true)) {
    ReleaseRequest();
    Errors::Push(ERR_TOKEN_SEND);
    return false;
  }
  return true;
}

bool PatchTokenRequest::TakeResult(Utf8String& out) {
  if (IsBusy()) {
    Errors::Push(ERR_TOKEN_BUSY);
    return false;
  }
  bool success = false;
  bool finished;
  {
    std::lock_guard lock(m_requestLock);
    finished = m_request != nullptr && m_request->GetResult(success);
  }
  ReleaseRequest();
  if (!finished)
    return false;
  if (success) {
    out = Utf8String(m_responseBody.data(), m_responseBody.size());
    return true;
  }
  // A cancelled request still returns false, but leaves no error codes behind.
  if (Errors::Contains(net::ERR_HTTP_CANCELLED))
    Errors::Clear();
  return false;
}

}  // namespace orvyn::patch
